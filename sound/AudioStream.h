#pragma once

#include "sound/DirectSound.h"
#include "sound/Wave.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dt {

class TDXSound;

// Plays one WAV of any length through a small looping ring buffer of a
// sound device, refilled from a wave stream every few tens of milliseconds
// (by the refill worker, or by whoever calls Update).
//
// Volume, Pan and Frequency are passed to the ring buffer unclamped; a value
// the platform refuses is kept in the buffer's DXResult and changes nothing.
// Without a ring buffer (no stream) they read 0 and setting them does
// nothing.  The player follows its device: when the device closes the player
// stops and drops its ring buffer, and makes it again when the device opens.
//
// Threads.  One refill worker, shared by every player, refills the rings of
// the playing ones, so a busy GUI thread never starves a playing ring.
// Each player has one lock, taken by each of its calls and by the worker:
// - any thread: Play, Stop, Playing, SetPosition, Position, Volume,
//   SetVolume, Pan, SetPan, Frequency, SetFrequency, PlayedSize, Size,
//   Update (a playback scheduler restarts slots from its own thread);
// - the thread that owns the player (the GUI thread), never while another
//   thread may call in: construction, destruction, SetWaveStream,
//   SetFileName and FileName, RecreateBuffer, AutoUpdate and BufferLength,
//   Buffer, and the device's notifications (they come on that thread).
// A failure of a refill is shown on the GUI thread (through the error
// display) and stops the player.
class TAudioStream {
public:
    explicit TAudioStream(TDXSound& device);
    // Leaves the refill worker (waiting for a refill under way), stops
    // playing and releases the ring buffer.
    virtual ~TAudioStream();
    TAudioStream(const TAudioStream&) = delete;
    TAudioStream& operator=(const TAudioStream&) = delete;

    // The refill worker runs Update while playing; when false, the owner
    // calls Update itself.
    bool AutoUpdate = true;
    // Length of the ring buffer in milliseconds, taken when a stream is set.
    int32_t BufferLength = 1000;

    TCustomWaveStream* WaveStream() const;
    // Stops, resets Position and the offsets to 0 and, for a stream and a
    // BufferLength above 0, makes the ring buffer (EDirectSoundBufferError
    // "Sound Buffer cannot be made" for a format the platform cannot play;
    // the player then has no stream).  The stream is not owned.
    void SetWaveStream(TCustomWaveStream* stream);

    // The stream's format block; EAudioStreamError "WaveStream not set".
    const uint8_t* Format() const;
    int32_t FormatSize() const;
    WaveFormat FormatInfo() const { return WaveFormat::fromBytes(Format(), FormatSize()); }
    // Data bytes of the stream, 0 without one.
    int32_t Size() const;

    // Starts the ring at Position and, with AutoUpdate, hands the refills to
    // the worker.
    // "WaveStream not set" without a stream; a stream of size 0 does
    // nothing.  On any failure the player is stopped again.
    void Play();
    // Stops the ring buffer; Position stays, so Play resumes there.
    void Stop();
    bool Playing() const;

    // A data byte offset.  Setting it limits it to 0 .. Size - 1, rounds it
    // down to whole frames and, while playing, restarts the ring there.
    // "WaveStream not set" without a stream.
    int32_t Position() const;
    void SetPosition(int32_t position);
    bool Looped() const;
    void SetLooped(bool looped);
    // Bytes the ring has played since the stream was set.
    int32_t PlayedSize() const;

    int32_t Volume() const;
    void SetVolume(int32_t volume);
    int32_t Pan() const;
    void SetPan(int32_t pan);
    // The rate the ring plays at; its own rate until another is set.
    int32_t Frequency() const;
    void SetFrequency(int32_t frequency);

    // Makes a new ring buffer for the same stream (with the device's focus
    // flags as they are now), keeping position, frequency, pan, volume and
    // whether it plays.
    void RecreateBuffer();

    // Moves the play cursor's progress into PlayedSize and Position and
    // refills the played part of the ring; a one-shot player stops once its
    // last byte has played.
    void Update();

    // The ring buffer, null without a stream.
    TDirectSoundBuffer* Buffer() const { return buffer_.get(); }
    int32_t BufferSize() const { return ringSize_; }
    TDXSound* Device() const { return device_; }
    // How often the worker refills: BufferLength / 4, at most 50 ms.
    int PacingPeriodMs() const;

    // Where a failure of a refill by the worker is shown (the program's
    // error box), on the GUI thread; without one it goes to the Qt message
    // log.
    static void SetErrorDisplay(std::function<void(const std::string&)> display);

protected:
    // The data bytes the stream holds, as Size will report them.
    virtual int64_t StreamDataSize() const;

    // Recursive: a call under the lock may use other calls (RecreateBuffer
    // sets the position, Update stops a finished one-shot).
    mutable std::recursive_mutex mutex_;

private:
    friend class RefillWorker;
    using Clock = std::chrono::steady_clock;

    void stopLocked();
    void updateLocked();
    void makeRing();
    std::unique_ptr<TDirectSoundBuffer> newRing() const;
    std::unique_ptr<TDirectSoundBuffer> quietRing();
    void releaseRing();
    void restartRing();
    void writeRing(int32_t count);
    void fill(uint8_t* out, uint32_t count);
    void fillData(uint8_t* out, uint32_t count);
    void fillSilence(uint8_t* out, uint32_t count);
    void notified(TDXSound& sender, int event);
    // The worker's turn: refills when the period is up; gives the time the
    // player wants its next turn, or nothing when it is not refilled.
    std::optional<Clock::time_point> refillIfDue(Clock::time_point now);

    TDXSound* device_;
    std::unique_ptr<TDirectSoundBuffer> buffer_;
    // Rings retired by a restart while they could still be heard, kept to be
    // used again once the output has stopped reading them.
    std::vector<std::unique_ptr<TDirectSoundBuffer>> spareRings_;
    int32_t writeOffset_ = 0;
    int32_t previousCursor_ = 0;
    int32_t ringSize_ = 0;
    bool looped_ = false;
    int64_t playedSize_ = 0;
    bool playing_ = false;
    // Playing with AutoUpdate: the worker refills it.
    bool refilled_ = false;
    Clock::time_point due_{};
    int32_t position_ = 0;
    TCustomWaveStream* waveStream_ = nullptr;
    int32_t size_ = 0;
    int64_t readOffset_ = 0;
    uint8_t silence_ = 0;
    // A restore of the device asked for the ring to be filled again; done
    // by the next Update rather than in the middle of a write.
    bool restartPending_ = false;
};

// A streaming player that opens its own WAV file.
class TAudioFileStream : public TAudioStream {
public:
    explicit TAudioFileStream(TDXSound& device);
    ~TAudioFileStream() override;

    const std::string& FileName() const { return fileName_; }
    // A different name releases the previous file and ring; a non-empty one
    // opens the file (a bare name in the current folder, letter case
    // ignored when the exact name is absent), reads its RIFF header and
    // makes the ring.  The same name again does nothing.  On failure the
    // error (EFOpenError "Cannot open file %s", EWaveStreamError "Wave is
    // invalid", "Sound Buffer cannot be made"...) is passed on and the
    // player holds no file and an empty FileName.
    void SetFileName(const std::string& fileName);

protected:
    // A data chunk that announces more bytes than the file holds plays only
    // the bytes that are there.
    int64_t StreamDataSize() const override;

private:
    std::string fileName_;
    std::string path_;
    std::unique_ptr<TWaveFileStream> file_;
};

} // namespace dt
