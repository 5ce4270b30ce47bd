/*
 * Runs the audio side of the mixer: calls on the calling thread become Commands carried by three
 * single-producer single-consumer rings, and render() applies them at exact output frames while
 * mixing the active voices into 16-bit stereo. Stamped commands carry a clock time that
 * renderBlock converts to a frame through the device clock plus the latency; placed commands carry
 * their frame already. Every command gets a sequence number from one counter, and after applying
 * it the audio thread publishes that number with the voice position in the slot's report, which is
 * how buffers learn what has happened. Sound data leaves the audio thread only through returns_,
 * so it is freed on the calling side.
 */
#include "sound/mixer/MixerCore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dt::mixer_detail {
namespace {

// One source frame per output frame in the 32.32 fixed-point step and position, whose high 32 bits
// are the frame index.
constexpr uint64_t kUnitStep = uint64_t(1) << 32;
constexpr uint64_t kFractionMask = kUnitStep - 1;
// Returns one sample in 16-bit units; for 8-bit data, 255 gives 32512 and 0 gives -32768.
template <int Bits> inline float sampleAt(const uint8_t* data, size_t index)
{
    if constexpr (Bits == 16) {
        int16_t value;
        // memcpy reads the 16-bit sample without needing the bytes to be aligned.
        std::memcpy(&value, data + 2 * index, sizeof value);
        return static_cast<float>(value);
    } else {
        // 8-bit data is unsigned with silence at 128.
        return (static_cast<float>(data[index]) - 128.0f) * 256.0f;
    }
}

// Adds count output frames of one voice to mix (interleaved stereo floats in
// 16-bit units) and advances it.  Returns true when a one-shot voice ran off
// its end.
template <int Bits, int Channels> bool mixVoice(Voice& voice, float* mix, uint32_t count)
{
    const uint8_t* data = voice.bytes;
    const uint32_t frames = voice.frames;
    // end is the frame count in 32.32, the first position past the data.
    const uint64_t end = uint64_t(frames) << 32;
    const uint64_t step = voice.step;
    const float left = voice.gainLeft;
    const float right = voice.gainRight;
    uint64_t pos = voice.pos;
    uint32_t done = 0;
    bool ended = false;

    // Fast path for a step of exactly one frame from a whole position: no interpolation, and
    // samples are mixed in runs up to the end of the data.
    if (step == kUnitStep && (pos & kFractionMask) == 0) {
        while (done < count) {
            const uint32_t index = static_cast<uint32_t>(pos >> 32);
            // Each run stops at the end of the data so the wrap or end check runs between runs:
            // with 100 frames, index 90 and 32 frames wanted, 10 are mixed, then a looping voice
            // restarts at 0 for the other 22.
            const uint32_t run = std::min(count - done, frames - index);
            float* out = mix + 2 * size_t(done);
            for (uint32_t k = 0; k < run; ++k) {
                const size_t frame = size_t(index) + k;
                // Mono feeds one sample to both channels with their own gains; stereo applies the
                // left gain to the left sample and the right gain to the right.
                if constexpr (Channels == 1) {
                    const float s = sampleAt<Bits>(data, frame);
                    out[2 * size_t(k)] += s * left;
                    out[2 * size_t(k) + 1] += s * right;
                } else {
                    out[2 * size_t(k)] += sampleAt<Bits>(data, 2 * frame) * left;
                    out[2 * size_t(k) + 1] += sampleAt<Bits>(data, 2 * frame + 1) * right;
                }
            }
            done += run;
            pos += uint64_t(run) << 32;
            if (pos >= end) {
                if (!voice.looping) {
                    ended = true;
                    break;
                }
                pos = 0;
            }
        }
    } else {
        for (; done < count; ++done) {
            const uint32_t index = static_cast<uint32_t>(pos >> 32);
            uint32_t next = index + 1;
            // At the last frame a looping voice interpolates towards frame 0 and a one-shot holds
            // its last sample.
            if (next >= frames)
                next = voice.looping ? 0 : index;
            // The low 32 bits scaled by 2^-32 give the weight of the next sample.
            const float fraction = static_cast<float>(pos & kFractionMask) * 0x1p-32f;
            float* out = mix + 2 * size_t(done);
            if constexpr (Channels == 1) {
                const float a = sampleAt<Bits>(data, index);
                const float s = a + (sampleAt<Bits>(data, next) - a) * fraction;
                out[0] += s * left;
                out[1] += s * right;
            } else {
                const float al = sampleAt<Bits>(data, 2 * size_t(index));
                const float ar = sampleAt<Bits>(data, 2 * size_t(index) + 1);
                const float l = al + (sampleAt<Bits>(data, 2 * size_t(next)) - al) * fraction;
                const float r = ar + (sampleAt<Bits>(data, 2 * size_t(next) + 1) - ar) * fraction;
                out[0] += l * left;
                out[1] += r * right;
            }
            pos += step;
            if (pos >= end) {
                if (!voice.looping) {
                    ended = true;
                    // The frame just mixed counts as done before leaving the loop.
                    ++done;
                    break;
                }
                // The remainder keeps the fractional overshoot: with 100 frames and step 1.5,
                // position 99.5 moves to 101.0 and wraps to 1.0.
                pos %= end;
            }
        }
    }
    // A one-shot that ran off its end is left at position 0, so a later play starts from the
    // beginning.
    voice.pos = ended ? 0 : pos;
    return ended;
}

bool mixAny(Voice& voice, float* mix, uint32_t count)
{
    // Bits other than 16 are mixed as 8-bit, and channels other than 1 as stereo.
    if (voice.bits == 16)
        return voice.channels == 1 ? mixVoice<16, 1>(voice, mix, count) : mixVoice<16, 2>(voice, mix, count);
    return voice.channels == 1 ? mixVoice<8, 1>(voice, mix, count) : mixVoice<8, 2>(voice, mix, count);
}

} // namespace

bool formatSupported(const PcmFormat& format)
{
    // Passes only PCM with 1 or 2 channels of 8 or 16 bits, a blockAlign of exactly one frame (4
    // for 16-bit stereo) and a rate within the frequency range.
    return format.formatTag == PcmFormat::TagPcm && (format.channels == 1 || format.channels == 2)
        && (format.bitsPerSample == 8 || format.bitsPerSample == 16)
        && format.blockAlign == format.channels * (format.bitsPerSample / 8)
        && format.samplesPerSec >= uint32_t(MixerRange::FrequencyMin)
        && format.samplesPerSec <= uint32_t(MixerRange::FrequencyMax);
}

MixerCore::MixerCore(MixClock clock, uint32_t latencyFrames, uint32_t outputRate)
    : clock_(std::move(clock)),
      latencyFrames_(latencyFrames),
      outputRate_(outputRate),
      commands_(kCommandCapacity),
      placed_(kCommandCapacity),
      placedLive_(kCommandCapacity),
      // Only releases hand data back and each comes from one command, so
      // this can never fill while commands are being taken.
      returns_(kCommandCapacity),
      reports_(new VoiceReport[kMaxVoices]),
      voices_(new Voice[kMaxVoices]),
      active_(new uint32_t[kMaxVoices]),
      mix_(new float[2 * size_t(kBlockFrames)])
{
    // Slots are pushed from highest to lowest, so back(), which acquireSlot takes, hands out slot
    // 0 first.
    freeSlots_.reserve(kMaxVoices);
    for (uint32_t slot = kMaxVoices; slot > 0; --slot)
        freeSlots_.push_back(slot - 1);
    owners_.assign(kMaxVoices, nullptr);
}

MixerCore::~MixerCore() = default;

int64_t MixerCore::nowNs() const
{
    const auto t = clock_ ? clock_() : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::chrono::steady_clock::time_point MixerCore::now() const
{
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

std::optional<uint32_t> MixerCore::acquireSlot()
{
    // Returned sound data is freed first, on this side rather than in the audio thread.
    collectReturns();
    if (freeSlots_.empty())
        return std::nullopt;
    const uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
}

void MixerCore::releaseSlot(uint32_t slot)
{
    // Clearing the owner drops the buffer from liveBuffers at once, even while its Release is
    // still waiting for room.
    owners_[slot] = nullptr;
    Command command;
    command.kind = CommandKind::Release;
    command.slot = slot;
    // The slot is only reused once its release is queued, so that the audio
    // thread sees the release before any command of the next owner.
    if (submit(std::move(command)))
        freeSlots_.push_back(slot);
    else
        pendingReleases_.push_back(slot);
}

std::vector<MixerBuffer*> MixerCore::liveBuffers() const
{
    std::vector<MixerBuffer*> buffers;
    for (MixerBuffer* owner : owners_)
        if (owner)
            buffers.push_back(owner);
    return buffers;
}

void MixerCore::collectReturns()
{
    // Each popped pointer is dropped here, which may free the sound bytes on the calling thread.
    std::shared_ptr<const SoundData> data;
    while (returns_.pop(data))
        data.reset();
}

void MixerCore::flushPendingReleases()
{
    // Runs before every submit, so parked releases enter the stamped queue ahead of any later
    // command, and their slots become free only then.
    while (!pendingReleases_.empty() && !commands_.full()) {
        const uint32_t slot = pendingReleases_.back();
        Command command;
        command.kind = CommandKind::Release;
        command.slot = slot;
        command.seq = ++nextSeq_;
        command.stampNs = nowNs();
        commands_.push(std::move(command));
        pendingReleases_.pop_back();
        freeSlots_.push_back(slot);
    }
}

uint64_t MixerCore::submit(Command&& command)
{
    collectReturns();
    flushPendingReleases();
    // A full stamped queue fails every submit, placed ones included, with 0, which callers treat
    // as failure.
    if (commands_.full())
        return 0;
    const int64_t frame = frameOverride();
    // A non-negative override frame places the command at that frame directly; frameOverrideLive
    // chooses which placed queue gets it.
    if (frame >= 0) {
        SpscRing<Command>& placed = frameOverrideLive() ? placedLive_ : placed_;
        if (placed.full())
            return 0;
        // One counter serves all three queues, so sequence numbers order calls across queues.
        command.seq = ++nextSeq_;
        command.stampNs = nowNs();
        command.targetKnown = true;
        command.target = frame;
        const uint64_t seq = command.seq;
        placed.push(std::move(command));
        return seq;
    }
    command.seq = ++nextSeq_;
    // A stamp from the past (the tick that was due a moment ago) is honoured;
    // one from the future never is.
    command.stampNs = nowNs();
    const int64_t stamp = stampOverrideNs();
    if (stamp != 0 && stamp < command.stampNs)
        command.stampNs = stamp;
    command.targetKnown = false;
    const uint64_t seq = command.seq;
    commands_.push(std::move(command));
    return seq;
}

int64_t MixerCore::targetFrame(int64_t stampNs) const
{
    // Example: a stamp that maps to frame 10000.4 with a latency of 2048 frames targets frame
    // 12048.
    return std::llround(deviceClock_.frameAt(stampNs)) + latencyFrames_;
}

namespace {

long futex(std::atomic<uint32_t>& word, int op, uint32_t value, const timespec* timeout)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    // The static_assert lets the atomic's address serve as the 32-bit futex word; the private flag
    // keeps the futex within this process.
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG, value, timeout, nullptr, 0);
}

} // namespace

void MixerCore::render(int16_t* stereoOut, size_t frames)
{
    // An empty render neither notes the clock nor counts as a pull.
    if (frames == 0)
        return;
    // Gives the device clock the current time against the frames rendered so far; targetFrame maps
    // stamps through it.
    deviceClock_.note(nowNs(), framesDone_);
    while (frames > 0) {
        // The mix buffer holds kBlockFrames stereo frames, so longer requests are rendered in
        // blocks.
        const uint32_t block = static_cast<uint32_t>(std::min<size_t>(frames, kBlockFrames));
        renderBlock(stereoOut, block);
        stereoOut += 2 * size_t(block);
        frames -= block;
    }
    // A wake without a lock, and only once the output has come as far as
    // the one waiting asked: whoever plans ahead of it (the transport)
    // learns that it moved.
    pulls_.fetch_add(1, std::memory_order_seq_cst);
    // The seq_cst order pairs with waitForPull: either the waiter sees the new pulls_ and does not
    // sleep, or this load sees its count and wakes it.
    if (pullWaiters_.load(std::memory_order_seq_cst) != 0 && framesDone_ >= wakeFrame_.load(std::memory_order_seq_cst))
        futex(pulls_, FUTEX_WAKE, INT_MAX, nullptr);
}

void MixerCore::renderBlock(int16_t* out, uint32_t frames)
{
    std::fill(mix_.get(), mix_.get() + 2 * size_t(frames), 0.0f);
    // The value is unused; the acquire orders this block's sample reads after writes the calling
    // side published through writes_.
    writes_.load(std::memory_order_acquire);
    const int64_t blockStart = static_cast<int64_t>(framesDone_);
    uint32_t cursor = 0;
    for (;;) {
        Command* stamped = commands_.front();
        // A stamped command gets its frame only when it reaches the front, from the device clock
        // as it stands for this block.
        if (stamped && !stamped->targetKnown) {
            const int64_t target = targetFrame(stamped->stampNs);
            if (stamped->kind == CommandKind::Play) {
                if (target < blockStart)
                    lateStarts_.fetch_add(1, std::memory_order_relaxed);
                deviceClock_.hold();
            }
            // Commands keep their order even when the reference moves
            // between two of them.
            stamped->target = std::max(target, lastTarget_);
            stamped->targetKnown = true;
            lastTarget_ = stamped->target;
        }
        // The queues each come in frame order; the earlier front goes first,
        // a stamped call before a placed one of the same frame, playback's
        // before a live one.
        Command* live = placedLive_.front();
        SpscRing<Command>* placedQueue = &placed_;
        Command* placed = placed_.front();
        if (live && (!placed || live->target < placed->target)) {
            placedQueue = &placedLive_;
            placed = live;
        }
        bool takePlaced = placed && (!stamped || placed->target < stamped->target);
        const int64_t target = takePlaced ? placed->target : (stamped ? stamped->target : 0);
        // Calls on one voice keep the order they were made in: a stamped one
        // made before a placed one (the voice's making, a stop) is carried
        // out first, at the placed one's frame.
        if (takePlaced && stamped && stamped->seq < placed->seq && stamped->slot == placed->slot)
            takePlaced = false;
        Command* command = takePlaced ? placed : stamped;
        if (!command)
            break;
        // A placed Play at or below cancelledPlays_ is dropped without waiting for its frame, and
        // forgetPlay still reports it as handled.
        if (takePlaced && placedQueue == &placed_ && command->kind == CommandKind::Play
            && command->seq <= cancelledPlays_.load(std::memory_order_acquire)) {
            forgetPlay(*command);
            placed_.pop();
            continue;
        }
        const int64_t offset = target - blockStart;
        // A command due in a later block stays queued for that block.
        if (offset >= frames)
            break;
        // A placed Play due before this block is counted late and carried out at the current
        // cursor, as is any command with a negative offset.
        if (takePlaced && offset < 0 && command->kind == CommandKind::Play)
            lateStarts_.fetch_add(1, std::memory_order_relaxed);
        // Frames before the command's frame are mixed with the voices as they were, so the change
        // starts exactly at offset.
        if (offset > cursor) {
            mixVoices(cursor, static_cast<uint32_t>(offset));
            cursor = static_cast<uint32_t>(offset);
        }
        // apply fails only when returns_ is full; the command stays at the front and is retried
        // next block.
        if (!apply(*command))
            break;
        if (takePlaced)
            placedQueue->pop();
        else
            commands_.pop();
    }
    mixVoices(cursor, frames);

    // Only active voices get their position published here; apply and mixVoices publish the others
    // when those change.
    for (uint32_t i = 0; i < activeCount_; ++i) {
        const uint32_t slot = active_[i];
        // Release: whoever reads this position may rewrite the bytes behind it.
        reports_[slot].position.store(static_cast<uint32_t>(voices_[slot].pos >> 32), std::memory_order_release);
    }

    const float* mix = mix_.get();
    // Each sum is clamped to 16 bits and rounded: 40000 becomes 32767.
    for (size_t i = 0; i < 2 * size_t(frames); ++i)
        out[i] = static_cast<int16_t>(std::lrintf(std::clamp(mix[i], -32768.0f, 32767.0f)));

    framesDone_ += frames;
    // framesRendered_ gives other threads the frame count with release ordering.
    framesRendered_.store(framesDone_, std::memory_order_release);
}

uint32_t MixerCore::waitForPull(uint32_t pulls, uint64_t untilFrame, std::chrono::nanoseconds timeout)
{
    // wakeFrame_ is stored before the waiter is counted, so render never sees the count without
    // the frame.
    wakeFrame_.store(untilFrame, std::memory_order_seq_cst);
    pullWaiters_.fetch_add(1, std::memory_order_seq_cst);
    // Sleeps only while pulls_ still equals the value the caller saw; the futex checks that value
    // again in the kernel, so a pull between this load and the wait returns at once.
    if (pulls_.load(std::memory_order_seq_cst) == pulls && timeout.count() > 0) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        // The timeout is split into whole seconds and the rest: 1.5 s gives 1 s and 500000000 ns.
        const timespec wait{static_cast<time_t>(seconds.count()), static_cast<long>((timeout - seconds).count())};
        futex(pulls_, FUTEX_WAIT, pulls, &wait);
    }
    pullWaiters_.fetch_sub(1, std::memory_order_seq_cst);
    // The caller compares the returned count with its own to see whether a pull happened.
    return pulls_.load(std::memory_order_seq_cst);
}

void MixerCore::wakePullWaiters()
{
    // Wakes every waiter whatever frame it asked for.
    pulls_.fetch_add(1, std::memory_order_seq_cst);
    if (pullWaiters_.load(std::memory_order_seq_cst) != 0)
        futex(pulls_, FUTEX_WAKE, INT_MAX, nullptr);
}

bool MixerCore::apply(Command& command)
{
    const uint32_t slot = command.slot;
    Voice& voice = voices_[slot];
    VoiceReport& report = reports_[slot];
    switch (command.kind) {
    case CommandKind::Attach:
        // With returns_ full the old data cannot leave, so nothing changes and false makes
        // renderBlock retry this Attach next block.
        if (voice.data && !returns_.push(std::move(voice.data)))
            return false;
        deactivate(slot);
        voice.data = std::move(command.data);
        voice.bytes = voice.data->bytes.get();
        voice.frames = command.frames;
        voice.channels = command.channels;
        voice.bits = command.bits;
        voice.playing = false;
        voice.looping = false;
        // The new voice starts stopped at frame 0, with the step and gains the buffer computed.
        voice.pos = 0;
        voice.step = command.step;
        voice.gainLeft = command.gainLeft;
        voice.gainRight = command.gainRight;
        voice.playSeq = 0;
        break;
    case CommandKind::Release:
        // The last reference to the data goes back to the calling side, which
        // frees it outside the audio thread.
        if (voice.data && !returns_.push(std::move(voice.data)))
            return false;
        deactivate(slot);
        voice.data.reset();
        voice.bytes = nullptr;
        voice.playing = false;
        voice.pos = 0;
        break;
    case CommandKind::Play:
        // A Play on a slot without data changes nothing, but its sequence is still reported as
        // applied.
        if (!voice.bytes)
            break;
        voice.looping = command.looping;
        voice.playSeq = command.seq;
        // A Play on a voice already playing only updates looping and playSeq, without touching
        // active_.
        if (!voice.playing) {
            voice.playing = true;
            activate(slot);
        }
        break;
    case CommandKind::Stop:
        // Stop keeps the position, so the next play resumes there.
        voice.playing = false;
        deactivate(slot);
        break;
    case CommandKind::SetPosition:
        voice.pos = uint64_t(command.position) << 32;
        break;
    case CommandKind::SetGain:
        voice.gainLeft = command.gainLeft;
        voice.gainRight = command.gainRight;
        break;
    case CommandKind::SetStep:
        voice.step = command.step;
        break;
    }
    // Position is stored before appliedSeq, so a reader that loads appliedSeq with acquire also
    // sees a position at least this new.
    report.position.store(static_cast<uint32_t>(voice.pos >> 32), std::memory_order_release);
    report.appliedSeq.store(command.seq, std::memory_order_release);
    return true;
}

void MixerCore::forgetPlay(const Command& play)
{
    // The buffer counts this play as its latest: a voice still sounding
    // reports its end under it, an idle one has ended it already.
    Voice& voice = voices_[play.slot];
    VoiceReport& report = reports_[play.slot];
    // A voice still playing from an earlier play takes over this sequence, so its later end is
    // reported as this play's end.
    if (voice.playing)
        voice.playSeq = play.seq;
    else
        report.endedPlaySeq.store(play.seq, std::memory_order_release);
    report.appliedSeq.store(play.seq, std::memory_order_release);
}

void MixerCore::mixVoices(uint32_t from, uint32_t to)
{
    if (to <= from)
        return;
    float* mix = mix_.get() + 2 * size_t(from);
    for (uint32_t i = 0; i < activeCount_;) {
        const uint32_t slot = active_[i];
        Voice& voice = voices_[slot];
        // deactivate swaps an ended voice out of active_, so i stays put to mix the voice moved
        // into its place.
        if (mixAny(voice, mix, to - from)) {
            voice.playing = false;
            VoiceReport& report = reports_[slot];
            // The report shows position 0 and the end under the play's sequence, which
            // MixerBuffer::refreshEnded and quiet compare with their own.
            report.position.store(0, std::memory_order_release);
            report.endedPlaySeq.store(voice.playSeq, std::memory_order_release);
            deactivate(slot);
            continue;
        }
        ++i;
    }
}

void MixerCore::activate(uint32_t slot)
{
    Voice& voice = voices_[slot];
    // A negative activeIndex means inactive; activating twice has no effect.
    if (voice.activeIndex >= 0)
        return;
    voice.activeIndex = static_cast<int32_t>(activeCount_);
    active_[activeCount_++] = slot;
}

void MixerCore::deactivate(uint32_t slot)
{
    Voice& voice = voices_[slot];
    if (voice.activeIndex < 0)
        return;
    const uint32_t index = static_cast<uint32_t>(voice.activeIndex);
    // Swap-remove: the last active slot fills the gap in constant time, so active_ keeps no order.
    const uint32_t last = active_[--activeCount_];
    active_[index] = last;
    voices_[last].activeIndex = static_cast<int32_t>(index);
    // Set last, so that removing the final entry, where last is this slot, still leaves -1.
    voice.activeIndex = -1;
}

} // namespace dt::mixer_detail
