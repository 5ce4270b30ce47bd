/*
 * Implements each MixerBuffer call as checks under the core's guard followed, for a sound buffer,
 * by a Command submitted to MixerCore for the audio thread to carry out. Each submit returns a
 * sequence number, or 0 when there is no room, which most calls turn into false or MixOutOfMemory
 * before touching their fields. The buffer keeps its own playing, looping and position state ahead
 * of the audio thread. It squares that state with the slot's report by comparing the sequence
 * numbers it saved (playSeq_, stopSeq_, positionSeq_) with endedPlaySeq and appliedSeq. The
 * primary buffer has slot -1, sends no commands and only keeps settings and a format.
 */
#include "sound/mixer/MixerBuffer.h"

#include "sound/mixer/MixerCore.h"

#include <algorithm>
#include <cmath>

namespace dt {

using mixer_detail::Command;
using mixer_detail::CommandKind;

namespace {

// Turns hundredths of a decibel into an amplitude factor, 10^(h/2000): -600 gives about 0.501, 0
// gives 1 and -10000 gives 0.00001.
float decibelGain(int32_t hundredths)
{
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Source frames per output frame, 32.32 fixed point.
uint64_t stepFor(uint32_t frequency, uint64_t rate)
{
    // Adding half the rate before dividing rounds to nearest; 22050 Hz at a 44100 Hz output gives
    // 0x80000000, half a source frame per output frame.
    return ((uint64_t(frequency) << 32) + rate / 2) / rate;
}

} // namespace

MixerBuffer::MixerBuffer(Key, std::shared_ptr<mixer_detail::MixerCore> core,
                         std::shared_ptr<mixer_detail::SoundData> data, const PcmFormat& format, uint32_t flags,
                         int32_t slot)
    : core_(std::move(core)),
      data_(std::move(data)),
      format_(format),
      flags_(flags),
      size_(data_ ? data_->size : 0),
      frames_(data_ ? data_->size / format.blockAlign : 0),
      slot_(slot)
{
    // Only sound buffers own a slot; the primary, with slot -1, is not registered with the core.
    if (slot_ >= 0)
        core_->setOwner(static_cast<uint32_t>(slot_), this);
}

MixerBuffer::~MixerBuffer()
{
    if (slot_ < 0)
        return;
    // Releasing under the guard queues a Release, which makes the audio thread drop this voice
    // before the slot can go to another buffer.
    auto guard = core_->guard();
    core_->releaseSlot(static_cast<uint32_t>(slot_));
}

bool MixerBuffer::attach()
{
    Command command;
    command.kind = CommandKind::Attach;
    command.slot = static_cast<uint32_t>(slot_);
    command.data = data_;
    command.frames = frames_;
    command.channels = static_cast<uint8_t>(format_.channels);
    command.bits = static_cast<uint8_t>(format_.bitsPerSample);
    // The step is fixed from frequency() here, so a frequency set before attach takes effect with
    // the voice.
    command.step = stepFor(frequency(), core_->outputRate());
    // Positive pan attenuates the left channel by pan hundredths and negative pan the right by
    // |pan|: volume -300 with pan 600 gives left 10^-0.45, about 0.355, and right 10^-0.15, about
    // 0.708.
    command.gainLeft = decibelGain(volume_) * (pan_ > 0 ? decibelGain(-pan_) : 1.0f);
    command.gainRight = decibelGain(volume_) * (pan_ < 0 ? decibelGain(pan_) : 1.0f);
    const uint64_t seq = core_->submit(std::move(command));
    if (!seq)
        return false;
    // Until the audio thread applies this Attach, positionFrame reports 0 rather than whatever the
    // slot's report held before.
    positionSeq_ = seq;
    expectedPosition_ = 0;
    return true;
}

void MixerBuffer::simulateLossOnce()
{
    auto guard = core_->guard();
    markLost();
}

// Sets the loss flag and, for a playing sound buffer, queues a Stop so it falls silent; when the
// queue has no room no Stop is queued and playing_ stays set.
void MixerBuffer::markLost()
{
    lost_ = true;
    if (slot_ < 0)
        return;
    // Refreshing first means a one-shot that has already ended is not sent a Stop.
    refreshEnded();
    if (!playing_)
        return;
    Command command;
    command.kind = CommandKind::Stop;
    command.slot = static_cast<uint32_t>(slot_);
    if (const uint64_t seq = core_->submit(std::move(command))) {
        playing_ = false;
        looping_ = false;
        stopSeq_ = seq;
    }
}

// Reports a pending loss once and clears it, so only the first changing call after a loss returns
// MixBufferLost.
bool MixerBuffer::takeLoss()
{
    if (!lost_)
        return false;
    lost_ = false;
    return true;
}

void MixerBuffer::refreshEnded()
{
    // Only an end reported under the latest play's sequence counts; an end of an earlier play that
    // arrives after play() was called again leaves playing_ set.
    if (playing_
        && core_->report(static_cast<uint32_t>(slot_)).endedPlaySeq.load(std::memory_order_acquire) == playSeq_) {
        playing_ = false;
        looping_ = false;
    }
}

uint32_t MixerBuffer::positionFrame() const
{
    const auto& report = core_->report(static_cast<uint32_t>(slot_));
    // Once the audio thread has applied the command that last set the position, its report is
    // current; before that, the position the calls asked for is returned. Sequence numbers only
    // increase, so any later applied command also qualifies.
    if (report.appliedSeq.load(std::memory_order_acquire) >= positionSeq_)
        return report.position.load(std::memory_order_acquire);
    return expectedPosition_;
}

uint64_t MixerBuffer::submitGain(int32_t volume, int32_t pan)
{
    Command command;
    command.kind = CommandKind::SetGain;
    command.slot = static_cast<uint32_t>(slot_);
    const float gain = decibelGain(volume);
    command.gainLeft = gain * (pan > 0 ? decibelGain(-pan) : 1.0f);
    command.gainRight = gain * (pan < 0 ? decibelGain(pan) : 1.0f);
    return core_->submit(std::move(command));
}

MixResult MixerBuffer::lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                            uint32_t* bytes2, uint32_t flags)
{
    auto guard = core_->guard();
    if (isPrimary())
        return MixInvalidCall;
    if (takeLoss())
        return MixBufferLost;
    if (!region1 || !bytes1)
        return MixInvalidParam;
    if (lockPending_)
        return MixInvalidCall;
    // The write cursor is the current play position converted to bytes.
    if (flags & MixerLockFlags::FromWriteCursor)
        offset = positionFrame() * format_.blockAlign;
    if (flags & MixerLockFlags::EntireBuffer)
        bytes = size_;
    // An offset at or past the end, an empty range or one larger than the whole buffer is refused
    // before any lock state changes.
    if (offset >= size_ || bytes == 0 || bytes > size_)
        return MixInvalidParam;

    // Example: size 1000, offset 800, bytes 300 gives 200 bytes at 800 and 100 at the start;
    // without region2 and bytes2 the 100 wrapped bytes are not given. Since bytes is at most size,
    // the second region ends at or before the offset.
    const uint32_t first = std::min(bytes, size_ - offset);
    const uint32_t second = (region2 && bytes2) ? bytes - first : 0;
    lockRegion1_ = data_->bytes.get() + offset;
    lockBytes1_ = first;
    lockRegion2_ = second ? data_->bytes.get() : nullptr;
    lockBytes2_ = second;
    lockPending_ = true;
    *region1 = lockRegion1_;
    *bytes1 = lockBytes1_;
    if (region2 && bytes2) {
        *region2 = lockRegion2_;
        *bytes2 = lockBytes2_;
    }
    return MixOk;
}

MixResult MixerBuffer::unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2)
{
    auto guard = core_->guard();
    if (isPrimary() || !lockPending_)
        return MixInvalidCall;
    // A loss ends the pending lock, so the buffer can be locked again once the loss has been
    // reported.
    if (takeLoss()) {
        lockPending_ = false;
        return MixBufferLost;
    }
    // The caller may report fewer bytes than were locked but never more, and the second pointer is
    // only checked when bytes were written there.
    if (region1 != lockRegion1_ || bytes1 > lockBytes1_ || bytes2 > lockBytes2_
        || (bytes2 > 0 && region2 != lockRegion2_))
        return MixInvalidParam;
    lockPending_ = false;
    core_->publishWrites();
    return MixOk;
}

MixResult MixerBuffer::play(bool looping)
{
    auto guard = core_->guard();
    if (isPrimary())
        return MixOk;
    if (takeLoss())
        return MixBufferLost;
    refreshEnded();
    const bool wasPlaying = playing_;
    // The position is read before submitting, so a play from stopped reports where the sound
    // resumes until the voice catches up.
    const uint32_t from = positionFrame();
    Command command;
    command.kind = CommandKind::Play;
    command.slot = static_cast<uint32_t>(slot_);
    command.looping = looping;
    const uint64_t seq = core_->submit(std::move(command));
    if (!seq)
        return MixOutOfMemory;
    // A play on a buffer already playing only changes looping and leaves position tracking alone,
    // since the voice keeps moving.
    if (!wasPlaying) {
        positionSeq_ = seq;
        expectedPosition_ = from;
    }
    playing_ = true;
    looping_ = looping;
    playSeq_ = seq;
    return MixOk;
}

MixResult MixerBuffer::stop()
{
    auto guard = core_->guard();
    if (isPrimary())
        return MixOk;
    if (takeLoss())
        return MixBufferLost;
    refreshEnded();
    // Stopping a buffer that is not playing, including a one-shot that has already ended, queues
    // nothing.
    if (!playing_)
        return MixOk;
    Command command;
    command.kind = CommandKind::Stop;
    command.slot = static_cast<uint32_t>(slot_);
    const uint64_t seq = core_->submit(std::move(command));
    if (!seq)
        return MixOutOfMemory;
    playing_ = false;
    looping_ = false;
    // quiet() treats the buffer as silent once appliedSeq reaches this number.
    stopSeq_ = seq;
    return MixOk;
}

MixResult MixerBuffer::getCurrentPosition(uint32_t* play, uint32_t* write)
{
    if (!play && !write)
        return MixInvalidParam;
    auto guard = core_->guard();
    // There is no loss check here, so the position can be read while a loss is pending; the
    // primary buffer reports 0.
    const uint32_t position = isPrimary() ? 0 : positionFrame() * format_.blockAlign;
    if (play)
        *play = position;
    if (write)
        *write = position;
    return MixOk;
}

MixResult MixerBuffer::setCurrentPosition(uint32_t position)
{
    auto guard = core_->guard();
    if (isPrimary())
        return MixInvalidCall;
    if (takeLoss())
        return MixBufferLost;
    if (position >= size_)
        return MixInvalidParam;
    // Rounds down to a frame: with blockAlign 4, byte 10 becomes frame 2, reported back as byte 8.
    const uint32_t frame = position / format_.blockAlign;
    Command command;
    command.kind = CommandKind::SetPosition;
    command.slot = static_cast<uint32_t>(slot_);
    command.position = frame;
    const uint64_t seq = core_->submit(std::move(command));
    if (!seq)
        return MixOutOfMemory;
    positionSeq_ = seq;
    expectedPosition_ = frame;
    return MixOk;
}

uint32_t MixerBuffer::status()
{
    auto guard = core_->guard();
    // Reading status does not consume the loss, so Lost stays set until a changing call returns
    // MixBufferLost.
    uint32_t bits = lost_ ? MixerStatus::Lost : 0;
    if (isPrimary())
        return bits;
    refreshEnded();
    if (playing_)
        bits |= MixerStatus::Playing | (looping_ ? MixerStatus::Looping : 0);
    return bits;
}

bool MixerBuffer::quiet()
{
    auto guard = core_->guard();
    if (isPrimary())
        return true;
    refreshEnded();
    if (playing_)
        return false;
    // A buffer that was never played has nothing sounding.
    if (playSeq_ == 0)
        return true;
    const auto& report = core_->report(static_cast<uint32_t>(slot_));
    // Either the latest play ran to its end or the latest stop has been carried out by the audio
    // thread.
    return report.endedPlaySeq.load(std::memory_order_acquire) == playSeq_
        || report.appliedSeq.load(std::memory_order_acquire) >= stopSeq_;
}

MixResult MixerBuffer::setVolume(int32_t volume)
{
    auto guard = core_->guard();
    if (takeLoss())
        return MixBufferLost;
    if (!(flags_ & MixerFlags::ControlVolume))
        return MixControlUnavailable;
    if (volume < MixerRange::VolumeMin || volume > MixerRange::VolumeMax)
        return MixInvalidParam;
    // The primary buffer only stores the value; a failed submit leaves volume_ unchanged.
    if (!isPrimary() && !submitGain(volume, pan_))
        return MixOutOfMemory;
    volume_ = volume;
    return MixOk;
}

MixResult MixerBuffer::setPan(int32_t pan)
{
    auto guard = core_->guard();
    if (takeLoss())
        return MixBufferLost;
    if (!(flags_ & MixerFlags::ControlPan))
        return MixControlUnavailable;
    if (pan < MixerRange::PanLeft || pan > MixerRange::PanRight)
        return MixInvalidParam;
    // Pan is sent with the current volume because both go into the same two channel gains.
    if (!isPrimary() && !submitGain(volume_, pan))
        return MixOutOfMemory;
    pan_ = pan;
    return MixOk;
}

MixResult MixerBuffer::setFrequency(int32_t frequency)
{
    auto guard = core_->guard();
    if (takeLoss())
        return MixBufferLost;
    if (!(flags_ & MixerFlags::ControlFrequency))
        return MixControlUnavailable;
    if (frequency != MixerRange::FrequencyOriginal
        && (frequency < MixerRange::FrequencyMin || frequency > MixerRange::FrequencyMax))
        return MixInvalidParam;
    if (!isPrimary()) {
        Command command;
        command.kind = CommandKind::SetStep;
        command.slot = static_cast<uint32_t>(slot_);
        // A zero frequency plays at the format's own rate.
        command.step =
            stepFor(frequency ? static_cast<uint32_t>(frequency) : format_.samplesPerSec, core_->outputRate());
        if (!core_->submit(std::move(command)))
            return MixOutOfMemory;
    }
    frequency_ = frequency;
    return MixOk;
}

uint32_t MixerBuffer::frequency() const
{
    return frequency_ ? static_cast<uint32_t>(frequency_) : format_.samplesPerSec;
}

MixResult MixerBuffer::setFormat(const PcmFormat& format)
{
    auto guard = core_->guard();
    // Only the primary buffer takes a format; a sound buffer keeps the one it was made with.
    if (!isPrimary())
        return MixInvalidCall;
    if (takeLoss())
        return MixBufferLost;
    if (!mixer_detail::formatSupported(format))
        return MixBadFormat;
    format_ = format;
    return MixOk;
}

} // namespace dt
