#pragma once

#include "sound/mixer/MixerTypes.h"

#include <cstdint>
#include <memory>

namespace dt {

namespace mixer_detail {
class MixerCore;
struct SoundData;
} // namespace mixer_detail

// One sound buffer of a SoundMixer: a format, a byte size, a play position,
// and volume, pan and frequency settings.  Made by SoundMixer::createBuffer
// (or duplicate, which shares the sound bytes).  Calls never throw: a value
// out of range or a call at the wrong time returns a result code and leaves
// the buffer as it was.
//
// Every change that is heard (play, stop, position, volume, pan, frequency)
// is stamped with the mixer's clock and happens in the output exactly the
// mixer's latency after that stamp.  What the calls report (status,
// settings, position) follows the calls at once.
class MixerBuffer {
    struct Key { };

public:
    ~MixerBuffer();
    MixerBuffer(const MixerBuffer&) = delete;
    MixerBuffer& operator=(const MixerBuffer&) = delete;

    // Gives one or two regions covering bytes from offset, the second one
    // when the range runs past the end of the buffer and wraps to its start
    // (region2/bytes2 may be null to take the first region only).  A buffer
    // has one pending lock: locking again before unlock() is MixInvalidCall.
    // The regions are the buffer's own bytes, so writing behind the play
    // position of a playing buffer is heard when the position comes round;
    // unlock() hands the written bytes to the audio thread.  A stop is heard
    // only one latency after the call, so bytes rewritten right after a stop
    // may still be heard for that long.
    MixResult lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2, uint32_t* bytes2,
                   uint32_t flags = 0);
    // Ends the pending lock; the pointers must be those lock() gave.
    MixResult unlock(void* region1, uint32_t bytes1, void* region2 = nullptr, uint32_t bytes2 = 0);

    // Plays from the current position, once or looping.  Playing a buffer
    // that is already playing only changes whether it loops.
    MixResult play(bool looping);
    // Stops; the position stays where the sound stopped.
    MixResult stop();
    // The play position in bytes, of the frame most recently mixed.  After
    // setCurrentPosition() or a play() from stopped, the position given
    // until the voice has reached it.  A one-shot buffer that played to its
    // end is back at 0.  The write position equals the play position.
    MixResult getCurrentPosition(uint32_t* play, uint32_t* write = nullptr);
    // Moves the play position (rounded down to a whole frame); must be below
    // the size.
    MixResult setCurrentPosition(uint32_t position);
    // MixerStatus bits: Playing, Looping (with Playing), Lost.
    uint32_t status();
    // Whether the output has stopped reading this buffer's bytes: it is not
    // playing, and its last stop (or the end of a one-shot) has been carried
    // out.  Until then a stopped buffer may still be heard for up to one
    // latency, and bytes rewritten in it would be heard with it.
    bool quiet();

    // Hundredths of a decibel, -10000 .. 0.
    MixResult setVolume(int32_t volume);
    // -10000 (left) .. 10000 (right): the opposite channel is attenuated by
    // |pan| hundredths of a decibel.
    MixResult setPan(int32_t pan);
    // Hz, 100 .. 200000, or 0 for the buffer's own rate.
    MixResult setFrequency(int32_t frequency);
    int32_t volume() const { return volume_; }
    int32_t pan() const { return pan_; }
    // The rate the buffer plays at, in Hz (its own rate after 0 was set).
    uint32_t frequency() const;

    // The primary buffer takes a format request and keeps it; the output
    // format does not change.  Other buffers refuse it.
    MixResult setFormat(const PcmFormat& format);
    const PcmFormat& format() const { return format_; }
    uint32_t flags() const { return flags_; }
    uint32_t sizeBytes() const { return size_; }
    bool isPrimary() const { return slot_ < 0; }
    bool sharesDataWith(const MixerBuffer& other) const { return data_ && data_ == other.data_; }

    // The next call that changes this buffer returns MixBufferLost (once);
    // until then the buffer is silent and its status shows Lost.
    void simulateLossOnce();

    // Made by SoundMixer only.
    MixerBuffer(Key, std::shared_ptr<mixer_detail::MixerCore> core, std::shared_ptr<mixer_detail::SoundData> data,
                const PcmFormat& format, uint32_t flags, int32_t slot);

private:
    friend class SoundMixer;

    bool attach();
    void markLost();
    bool takeLoss();
    void refreshEnded();
    uint32_t positionFrame() const;
    uint64_t submitGain(int32_t volume, int32_t pan);

    std::shared_ptr<mixer_detail::MixerCore> core_;
    std::shared_ptr<mixer_detail::SoundData> data_;
    PcmFormat format_;
    uint32_t flags_ = 0;
    uint32_t size_ = 0;
    uint32_t frames_ = 0;
    int32_t slot_ = -1;

    int32_t volume_ = 0;
    int32_t pan_ = 0;
    int32_t frequency_ = 0;
    bool lost_ = false;

    bool lockPending_ = false;
    uint8_t* lockRegion1_ = nullptr;
    uint8_t* lockRegion2_ = nullptr;
    uint32_t lockBytes1_ = 0;
    uint32_t lockBytes2_ = 0;

    // The state the calls have asked for, ahead of the audio thread.
    bool playing_ = false;
    bool looping_ = false;
    uint64_t playSeq_ = 0;
    uint64_t stopSeq_ = 0;
    uint64_t positionSeq_ = 0;
    uint32_t expectedPosition_ = 0;
};

} // namespace dt
