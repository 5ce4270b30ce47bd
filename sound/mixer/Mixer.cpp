/*
 * Implements SoundMixer as a thin front over a shared MixerCore that each buffer also holds.
 * Creating or duplicating a buffer checks its arguments, takes the core's lock, reserves a slot
 * and attaches a new MixerBuffer. Render, the pull waits and the timing queries go straight
 * through to the core. It also keeps the per-thread overrides that StampScope and FrameScope set
 * and restore; stampOverrideNs, frameOverride and frameOverrideLive read them.
 */
#include "sound/mixer/Mixer.h"

#include "sound/mixer/MixerCore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dt {
namespace {

// The result pointer may be null, and then nothing is written.
void setResult(MixResult* result, MixResult value)
{
    if (result)
        *result = value;
}

} // namespace

static_assert(SoundMixer::kMaxBuffers == mixer_detail::MixerCore::kMaxVoices);
static_assert(SoundMixer::kOutputRate == mixer_detail::MixerCore::kDefaultOutputRate);

SoundMixer::SoundMixer(MixClock clock, uint32_t latencyFrames, uint32_t outputRate)
    : core_(std::make_shared<mixer_detail::MixerCore>(std::move(clock), latencyFrames, outputRate))
{
}

SoundMixer::~SoundMixer() = default;

std::shared_ptr<MixerBuffer> SoundMixer::createBuffer(const PcmFormat& format, uint32_t bytes, uint32_t flags,
                                                      MixResult* result)
{
    // The primary buffer gets the output format, no sound data and slot -1, and is returned
    // without a slot or attach().
    if (flags & MixerFlags::Primary) {
        if (bytes != 0) {
            setResult(result, MixInvalidParam);
            return nullptr;
        }
        setResult(result, MixOk);
        return std::make_shared<MixerBuffer>(MixerBuffer::Key{}, core_, nullptr, outputFormat(), flags, -1);
    }
    if (!mixer_detail::formatSupported(format)) {
        setResult(result, MixBadFormat);
        return nullptr;
    }
    // The format is checked first because this size check reads its blockAlign: the buffer must
    // hold at least one block and at most kMaxBufferBytes.
    if (bytes < format.blockAlign || bytes > kMaxBufferBytes) {
        setResult(result, MixInvalidParam);
        return nullptr;
    }

    auto data = std::make_shared<mixer_detail::SoundData>();
    // Allocation and clearing happen before guard(), so the lock is not held across them; nothrow
    // new turns a failed allocation into MixOutOfMemory rather than an exception.
    data->bytes.reset(new (std::nothrow) uint8_t[bytes]);
    if (!data->bytes) {
        setResult(result, MixOutOfMemory);
        return nullptr;
    }
    data->size = bytes;
    // Silence for unsigned 8-bit PCM is the midpoint 0x80; for signed 16-bit it is 0.
    std::memset(data->bytes.get(), format.bitsPerSample == 8 ? 0x80 : 0x00, bytes);

    auto guard = core_->guard();
    const auto slot = core_->acquireSlot();
    if (!slot) {
        setResult(result, MixOutOfMemory);
        return nullptr;
    }
    auto buffer = std::make_shared<MixerBuffer>(MixerBuffer::Key{}, core_, std::move(data), format, flags,
                                                static_cast<int32_t>(*slot));
    if (!buffer->attach()) {
        // The buffer gives its slot back when it goes.
        guard.unlock();
        buffer.reset();
        setResult(result, MixOutOfMemory);
        return nullptr;
    }
    setResult(result, MixOk);
    return buffer;
}

std::shared_ptr<MixerBuffer> SoundMixer::duplicate(const std::shared_ptr<MixerBuffer>& original, MixResult* result)
{
    // Refuses null, and buffers made by another mixer (a different core).
    if (!original || original->core_ != core_) {
        setResult(result, MixInvalidParam);
        return nullptr;
    }
    auto guard = core_->guard();
    if (original->isPrimary()) {
        setResult(result, MixInvalidCall);
        return nullptr;
    }
    // A lost original gives MixBufferLost and no copy.
    if (original->takeLoss()) {
        setResult(result, MixBufferLost);
        return nullptr;
    }
    const auto slot = core_->acquireSlot();
    if (!slot) {
        setResult(result, MixOutOfMemory);
        return nullptr;
    }
    // The copy shares original->data_ and takes its own slot, so each duplicate counts against the
    // slot supply.
    auto copy = std::make_shared<MixerBuffer>(MixerBuffer::Key{}, core_, original->data_, original->format_,
                                              original->flags_, static_cast<int32_t>(*slot));
    copy->volume_ = original->volume_;
    copy->pan_ = original->pan_;
    copy->frequency_ = original->frequency_;
    if (!copy->attach()) {
        guard.unlock();
        copy.reset();
        setResult(result, MixOutOfMemory);
        return nullptr;
    }
    setResult(result, MixOk);
    return copy;
}

void SoundMixer::render(int16_t* stereoOut, size_t frames)
{
    // No guard() here, so the audio thread never waits on the lock that buffer calls hold.
    core_->render(stereoOut, frames);
}

uint64_t SoundMixer::framesRendered() const
{
    return core_->framesRendered();
}

uint32_t SoundMixer::pulls() const
{
    return core_->pulls();
}

uint32_t SoundMixer::waitForPull(uint32_t pulls, uint64_t untilFrame, std::chrono::nanoseconds timeout)
{
    return core_->waitForPull(pulls, untilFrame, timeout);
}

void SoundMixer::wakePullWaiters()
{
    core_->wakePullWaiters();
}

uint64_t SoundMixer::lateStarts() const
{
    return core_->lateStarts();
}

void SoundMixer::cancelPlacedPlays()
{
    auto guard = core_->guard();
    core_->cancelPlacedPlays();
}

uint32_t SoundMixer::outputRate() const
{
    return core_->outputRate();
}

uint32_t SoundMixer::latencyFrames() const
{
    return core_->latencyFrames();
}

namespace mixer_detail {

namespace {

// Per-thread defaults: stamp 0 and frame -1 mean no override; the queue defaults to Playback.
thread_local int64_t stampOverride = 0;
thread_local int64_t frameOverrideAt = -1;
thread_local FrameScope::Queue frameQueueAt = FrameScope::Queue::Playback;

} // namespace

int64_t stampOverrideNs()
{
    return stampOverride;
}

int64_t frameOverride()
{
    return frameOverrideAt;
}

bool frameOverrideLive()
{
    return frameQueueAt == FrameScope::Queue::Live;
}

} // namespace mixer_detail

StampScope::StampScope(std::chrono::steady_clock::time_point at) : previous_(mixer_detail::stampOverride)
{
    // A default time point leaves the current value, so an inner scope built with the epoch keeps
    // an outer scope's stamp.
    if (at.time_since_epoch().count() != 0)
        mixer_detail::stampOverride =
            std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

StampScope::~StampScope()
{
    mixer_detail::stampOverride = previous_;
}

FrameScope::FrameScope(int64_t frame, Queue queue)
    : previous_(mixer_detail::frameOverrideAt), previousQueue_(mixer_detail::frameQueueAt)
{
    // Negative frames become 0, so a scope never sets the -1 that means no override.
    mixer_detail::frameOverrideAt = std::max<int64_t>(frame, 0);
    mixer_detail::frameQueueAt = queue;
}

FrameScope::~FrameScope()
{
    // Restoring both saved values lets scopes nest, each undoing only its own.
    mixer_detail::frameOverrideAt = previous_;
    mixer_detail::frameQueueAt = previousQueue_;
}

bool SoundMixer::supports(const PcmFormat& format)
{
    return mixer_detail::formatSupported(format);
}

std::chrono::steady_clock::time_point SoundMixer::now() const
{
    return core_->now();
}

void SoundMixer::simulateLossOnce()
{
    auto guard = core_->guard();
    // Under the lock, every live buffer is marked lost.
    for (MixerBuffer* buffer : core_->liveBuffers())
        buffer->markLost();
}

} // namespace dt
