#pragma once

#include "sound/DirectSound.h"
#include "sound/Wave.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace dt {

class TDXSound;

// The pacing thread of one playing TAudioStream.  It waits on its own
// auto-reset event with a time-out of one period; at each time-out it hands
// an update to the stream's thread (the GUI thread) as a posted event and
// waits until that update has run; when the event is signalled it ends and
// posts that it ended.  It touches no stream state itself.
//
// Ending it from the GUI thread never deadlocks: every wait of the thread
// also watches its event, so a hand-over still in the queue is simply left
// behind, and the stream drops it when it arrives.
class TAudioStreamNotify {
public:
    TAudioStreamNotify(QObject* receiver, uint64_t ticket, int periodMs);
    // Signals the event and joins the thread.
    ~TAudioStreamNotify();
    TAudioStreamNotify(const TAudioStreamNotify&) = delete;
    TAudioStreamNotify& operator=(const TAudioStreamNotify&) = delete;

    uint64_t Ticket() const { return ticket_; }
    int PeriodMs() const { return periodMs_; }

    // Sets the event: the thread ends after the update it waits for.
    void Signal();
    // The handed-over update has run.
    void UpdateDone();

private:
    void run();

    QObject* const receiver_;
    const uint64_t ticket_;
    const int periodMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
    bool pending_ = false;
    bool joining_ = false;
    std::thread thread_;
};

// Plays one WAV of any length through a small looping ring buffer of a
// sound device, refilled from a wave stream every few tens of milliseconds
// (by its pacing thread, or by whoever calls Update).
//
// Volume, Pan and Frequency are passed to the ring buffer unclamped; a value
// the platform refuses is kept in the buffer's DXResult and changes nothing.
// Without a ring buffer (no stream) they read 0 and setting them does
// nothing.  Runs on the GUI thread; the pacing thread only hands Update to
// it.  The player follows its device: when the device closes the player
// stops and drops its ring buffer, and makes it again when the device opens.
class TAudioStream {
public:
    explicit TAudioStream(TDXSound& device);
    // Stops playing (ending the pacing thread) and releases the ring buffer.
    virtual ~TAudioStream();
    TAudioStream(const TAudioStream&) = delete;
    TAudioStream& operator=(const TAudioStream&) = delete;

    // The pacing thread runs Update while playing; when false, the owner
    // calls Update itself.
    bool AutoUpdate = true;
    // Length of the ring buffer in milliseconds, taken when a stream is set.
    int32_t BufferLength = 1000;

    TCustomWaveStream* WaveStream() const { return waveStream_; }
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
    int32_t Size() const { return size_; }

    // Starts the ring at Position and, with AutoUpdate, the pacing thread.
    // "WaveStream not set" without a stream; a stream of size 0 does
    // nothing.  On any failure the player is stopped again.
    void Play();
    // Stops the ring buffer and the pacing thread; Position stays, so Play
    // resumes there.  Called from inside a handed-over Update it only
    // signals the pacing thread, whose end stops the player.
    void Stop();
    bool Playing() const { return playing_; }

    // A data byte offset.  Setting it limits it to 0 .. Size - 1, rounds it
    // down to whole frames and, while playing, restarts the ring there.
    // "WaveStream not set" without a stream.
    int32_t Position() const { return position_; }
    void SetPosition(int32_t position);
    bool Looped() const { return looped_; }
    void SetLooped(bool looped) { looped_ = looped; }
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
    // The pacing thread's period: BufferLength / 4, at most 50 ms.
    int PacingPeriodMs() const;

    // Where a failure inside a paced Update is shown (the program's error
    // box); without one it goes to the Qt message log.
    static void SetErrorDisplay(std::function<void(const std::string&)> display);

protected:
    // The data bytes the stream holds, as Size will report them.
    virtual int64_t StreamDataSize() const;

private:
    friend class AudioStreamReceiver;

    void makeRing();
    std::unique_ptr<TDirectSoundBuffer> newRing() const;
    std::unique_ptr<TDirectSoundBuffer> quietRing();
    void releaseRing();
    void restartRing();
    void writeRing(int32_t count);
    void fill(uint8_t* out, uint32_t count);
    void fillData(uint8_t* out, uint32_t count);
    void fillSilence(uint8_t* out, uint32_t count);
    void startPacing();
    void endPacing();
    void handOver(uint64_t ticket);
    void pacingEnded(uint64_t ticket);
    void notified(TDXSound& sender, int event);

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
    int32_t position_ = 0;
    TCustomWaveStream* waveStream_ = nullptr;
    int32_t size_ = 0;
    int64_t readOffset_ = 0;
    uint8_t silence_ = 0;
    bool inUpdate_ = false;
    // A restore of the device asked for the ring to be filled again; done
    // by the next Update rather than in the middle of a write.
    bool restartPending_ = false;
    // Stop was asked for from inside a paced Update (or the Update failed);
    // the pacing thread's end carries it out unless the player was
    // restarted meanwhile.
    bool stopRequested_ = false;
    uint64_t tickets_ = 0;
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<TAudioStreamNotify> notify_;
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
