#pragma once

#include "sound/mixer/MixerBuffer.h"
#include "sound/mixer/MixerClock.h"
#include "sound/mixer/MixerTypes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dt {

namespace mixer_detail {
class MixerCore;
}

// The software mixer that stands in for the platform's sound interface: it
// makes sound buffers and mixes the playing ones into 44 100 Hz stereo
// 16-bit output.
//
// Threads: buffers are used from the program's threads (calls are
// serialised by one lock that the audio side never takes); render() is
// called by one audio thread, or by a test pulling output offline.  render()
// never allocates, never waits for the calling side, and never frees sound
// data (the last reference to a released buffer's bytes is handed back and
// dropped by the next buffer call).
//
// Timing: every change is stamped with the mixer's clock and heard exactly
// latencyFrames() after the stamp.  Each render() notes the clock and the
// frames produced so far; stamps map to output frames through a line fitted
// to the early edge of those notes, which moves only a few microseconds per
// pull once a play has been placed on it (MixerDeviceClock.h), so two calls a
// timer tick apart are heard exactly that far apart, whatever the size and
// timing of the pulls.  With a clock that stands still between pulls, a
// change is heard latencyFrames() after the start of the first render() that
// follows it.  A change whose frame has already been mixed when render()
// takes it (stamped more than the latency back) is heard at once.
//
// While a scope is alive, changes made on this thread are stamped with the
// given moment instead of the clock's now: a timer tick stamps the hits it
// starts with the moment it was due, so neither the timer's wake-up nor the
// hand-over to the GUI thread moves them.  The epoch (a default time point)
// leaves the clock in use.
class StampScope {
public:
    explicit StampScope(std::chrono::steady_clock::time_point at);
    ~StampScope();
    StampScope(const StampScope&) = delete;
    StampScope& operator=(const StampScope&) = delete;

private:
    int64_t previous_;
};

// While a scope is alive, changes made on this thread happen at the given
// output frame (counted as framesRendered() counts), however early they are
// made; one whose frame has already been mixed happens at once and, for a
// play, counts as a late start.  The transport plays a step's hits this
// way, decided ahead of the output, so the wall clock places none of them.
// Calls placed at frames must come in frame order within their queue: the
// live queue takes plays placed a short, constant delay after a note came
// in (a pad), which would otherwise wait behind steps that playback placed
// further ahead.
class FrameScope {
public:
    enum class Queue : uint8_t { Playback, Live };
    explicit FrameScope(int64_t frame, Queue queue = Queue::Playback);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    int64_t previous_;
    Queue previousQueue_;
};

class SoundMixer {
public:
    // The output rate unless one is given: what SDL's default output plays.
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr uint32_t kOutputChannels = 2;
    // 30 ms: one 1024-frame device period plus room for callback jitter.
    static constexpr uint32_t kDefaultLatencyFrames = 1323;
    // Buffers (duplicates included) that can exist at once.
    static constexpr uint32_t kMaxBuffers = 4096;
    // Largest buffer, in bytes.
    static constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

    // An empty clock means the steady clock.  Offline use passes a
    // ManualClock's function and moves it along with the frames pulled.
    // outputRate: frames per second of render()'s output (a JACK server's
    // rate); sounds are resampled to it.
    explicit SoundMixer(MixClock clock = {}, uint32_t latencyFrames = kDefaultLatencyFrames,
                        uint32_t outputRate = kOutputRate);

    // Whether buffers of this format can be made: PCM, 8 or 16 bits, one or
    // two channels, a consistent block align, a rate the mixer plays.
    static bool supports(const PcmFormat& format);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // A buffer of bytes in format (PCM, 8-bit unsigned or 16-bit signed,
    // one or two channels, block align = channels x bytes per sample, rate
    // 100 .. 200000 Hz), filled with silence.  With MixerFlags::Primary it
    // makes the primary buffer instead (bytes 0, format ignored), which
    // stands for the output itself.  Null on refusal, with the reason in
    // *result: MixBadFormat, MixInvalidParam (size), MixOutOfMemory.
    std::shared_ptr<MixerBuffer> createBuffer(const PcmFormat& format, uint32_t bytes, uint32_t flags,
                                              MixResult* result = nullptr);

    // A new buffer sharing original's sound bytes (no copy) with its own
    // position and state, stopped at 0, starting with original's volume, pan
    // and frequency.
    std::shared_ptr<MixerBuffer> duplicate(const std::shared_ptr<MixerBuffer>& original, MixResult* result = nullptr);

    // Mixes the next frames of output (interleaved left, right).
    void render(int16_t* stereoOut, size_t frames);

    uint64_t framesRendered() const;
    // Pulls of the output so far (wakes count too).  waitForPull returns
    // once a pull has brought framesRendered() to untilFrame or beyond (or
    // the count differs from `pulls` when it is called), or the time is up,
    // with the count then; wakePullWaiters ends every such wait at once.
    uint32_t pulls() const;
    uint32_t waitForPull(uint32_t pulls, uint64_t untilFrame, std::chrono::nanoseconds timeout);
    void wakePullWaiters();
    // Plays that came too late for their frame and started at once.
    uint64_t lateStarts() const;
    // Takes back the plays placed at frames (FrameScope, playback's queue)
    // that have not sounded yet; everything else stays queued.
    void cancelPlacedPlays();
    uint32_t latencyFrames() const;
    uint32_t outputRate() const;
    std::chrono::steady_clock::time_point now() const;
    PcmFormat outputFormat() const { return PcmFormat::make(outputRate(), 16, kOutputChannels); }

    // Every buffer made so far is lost once (see MixerBuffer::simulateLossOnce).
    void simulateLossOnce();

private:
    std::shared_ptr<mixer_detail::MixerCore> core_;
};

} // namespace dt
