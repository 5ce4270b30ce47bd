#pragma once

#include "sound/mixer/MixerClock.h"
#include "sound/mixer/MixerDeviceClock.h"
#include "sound/mixer/MixerRing.h"
#include "sound/mixer/MixerTypes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dt {
class MixerBuffer;
}

namespace dt::mixer_detail {

// The sample bytes of a buffer, shared by the buffer, its duplicates and the
// voices that play them.
struct SoundData {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
};

// The formats buffers can hold: PCM, 8-bit unsigned or 16-bit signed, one or
// two channels, block align = channels x bytes per sample, 100 .. 200000 Hz.
bool formatSupported(const PcmFormat& format);

enum class CommandKind : uint8_t { Attach, Release, Play, Stop, SetPosition, SetGain, SetStep };

// One change of a voice, stamped on the calling thread and carried out by
// the audio thread at the output frame the stamp maps to.
struct Command {
    CommandKind kind = CommandKind::Stop;
    bool looping = false;
    bool targetKnown = false;
    uint8_t channels = 0;
    uint8_t bits = 0;
    uint32_t slot = 0;
    uint32_t frames = 0;
    uint32_t position = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    uint64_t step = 0;
    uint64_t seq = 0;
    int64_t stampNs = 0;
    int64_t target = 0;
    std::shared_ptr<const SoundData> data;
};

// What the audio thread tells the buffers about their voice: the last
// command it carried out, the frame it has mixed up to, and which play ran
// out at the end of a one-shot sound.
struct VoiceReport {
    std::atomic<uint64_t> appliedSeq{0};
    std::atomic<uint64_t> endedPlaySeq{0};
    std::atomic<uint32_t> position{0};
};

// A voice's playing state, owned by the audio thread.  Positions are frames
// in 32.32 fixed point.
struct Voice {
    std::shared_ptr<const SoundData> data;
    const uint8_t* bytes = nullptr;
    uint32_t frames = 0;
    uint8_t channels = 0;
    uint8_t bits = 0;
    bool playing = false;
    bool looping = false;
    uint64_t pos = 0;
    uint64_t step = uint64_t(1) << 32;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    uint64_t playSeq = 0;
    int32_t activeIndex = -1;
};

// The stamp of the StampScope alive on the calling thread, 0 for none.
int64_t stampOverrideNs();
// The frame of the FrameScope alive on the calling thread, -1 for none.
int64_t frameOverride();
// Whether that scope places its calls in the live queue.
bool frameOverrideLive();

class MixerCore {
public:
    static constexpr uint32_t kDefaultOutputRate = 44100;
    static constexpr uint32_t kMaxVoices = 4096;
    static constexpr uint32_t kCommandCapacity = 8192;
    static constexpr uint32_t kBlockFrames = 1024;

    MixerCore(MixClock clock, uint32_t latencyFrames, uint32_t outputRate = kDefaultOutputRate);
    ~MixerCore();

    MixerCore(const MixerCore&) = delete;
    MixerCore& operator=(const MixerCore&) = delete;

    // Calling side.  Everything below up to render() is used with guard()
    // held, so several non-audio threads may share the buffers.
    std::unique_lock<std::mutex> guard() { return std::unique_lock<std::mutex>(mutex_); }
    std::optional<uint32_t> acquireSlot();
    void setOwner(uint32_t slot, MixerBuffer* owner) { owners_[slot] = owner; }
    void releaseSlot(uint32_t slot);
    // Stamps and queues a command; 0 when the queue is full.  Under a
    // FrameScope the command carries its frame instead and goes to a queue
    // of its own, so that it waits for its frame without holding up the
    // stamped calls behind it.
    uint64_t submit(Command&& command);
    // Takes back every play placed at a frame so far in playback's queue
    // that has not sounded yet: Stop pressed while steps wait in the queue.
    void cancelPlacedPlays() { cancelledPlays_.store(nextSeq_, std::memory_order_release); }
    const VoiceReport& report(uint32_t slot) const { return reports_[slot]; }
    std::vector<MixerBuffer*> liveBuffers() const;
    int64_t nowNs() const;
    // Makes bytes written into buffers so far visible to the next block the
    // audio thread mixes.
    void publishWrites() { writes_.fetch_add(1, std::memory_order_release); }

    // Audio side: a single thread at a time.
    void render(int16_t* stereoOut, size_t frames);

    uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }
    // Waits until a pull after `pulls` has ended (or wakePullWaiters(), or
    // the time-out); returns the count of pulls then.  Not for the audio
    // thread, which only wakes the waiters, without a lock.
    uint32_t pulls() const { return pulls_.load(std::memory_order_seq_cst); }
    // Pulls that end before the output reaches untilFrame do not wake it.
    uint32_t waitForPull(uint32_t pulls, uint64_t untilFrame, std::chrono::nanoseconds timeout);
    void wakePullWaiters();
    // Plays whose frame had already been mixed when the audio thread took
    // them (their stamp lay more than the latency back): they start at once.
    uint64_t lateStarts() const { return lateStarts_.load(std::memory_order_relaxed); }
    uint32_t latencyFrames() const { return latencyFrames_; }
    uint32_t outputRate() const { return outputRate_; }
    std::chrono::steady_clock::time_point now() const;

private:
    void collectReturns();
    void flushPendingReleases();

    int64_t targetFrame(int64_t stampNs) const;
    void renderBlock(int16_t* out, uint32_t frames);
    bool apply(Command& command);
    void forgetPlay(const Command& play);
    void mixVoices(uint32_t from, uint32_t to);
    void activate(uint32_t slot);
    void deactivate(uint32_t slot);

    const MixClock clock_;
    const uint32_t latencyFrames_;
    const uint32_t outputRate_;

    // Calling side, under mutex_.
    std::mutex mutex_;
    uint64_t nextSeq_ = 0;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> pendingReleases_;
    std::vector<MixerBuffer*> owners_;

    SpscRing<Command> commands_;
    SpscRing<Command> placed_;
    SpscRing<Command> placedLive_;
    SpscRing<std::shared_ptr<const SoundData>> returns_;
    std::unique_ptr<VoiceReport[]> reports_;

    // Audio side.
    std::unique_ptr<Voice[]> voices_;
    std::unique_ptr<uint32_t[]> active_;
    uint32_t activeCount_ = 0;
    std::unique_ptr<float[]> mix_;
    uint64_t framesDone_ = 0;
    int64_t lastTarget_ = 0;
    DeviceClock deviceClock_{outputRate_};

    std::atomic<uint64_t> framesRendered_{0};
    std::atomic<uint64_t> lateStarts_{0};
    std::atomic<uint64_t> cancelledPlays_{0};
    std::atomic<uint64_t> writes_{0};
    std::atomic<uint32_t> pulls_{0};
    std::atomic<uint32_t> pullWaiters_{0};
    std::atomic<uint64_t> wakeFrame_{0};
};

} // namespace dt::mixer_detail
