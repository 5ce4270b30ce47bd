/*
 * Wraps the platform mixer in device and buffer objects that record the result of each call
 * instead of raising it. Every TDirectSoundBuffer joins its device's buffers_ list on construction
 * and leaves it on destruction, and a dying device detaches and releases those still listed. A
 * buffer holds its MixerBuffer through a shared pointer, keeps its own copy of the format block,
 * and tracks one lock at a time. A lost-buffer result makes Check ask the device to restore, which
 * a TDXSoundDirectSound passes to its TDXSound.
 */
#include "sound/DirectSound.h"

#include "common/Errors.h"
#include "sound/DXSound.h"
#include "sound/mixer/Mixer.h"

#include <algorithm>
#include <cstring>

namespace dt {

namespace {

[[noreturn]] void bufferNotMade()
{
    throw EDirectSoundBufferError(formatMessage("%s not made", "IDirectSoundBuffer"));
}

// A format block shorter than the fixed 16 bytes describes nothing the
// mixer could play.
bool toPcmFormat(const uint8_t* block, int32_t size, PcmFormat& format)
{
    if (!block || size < 16)
        return false;
    // Only the fixed fields are taken; any bytes past them do not reach the mixer.
    const WaveFormat info = WaveFormat::fromBytes(block, size);
    format.formatTag = info.formatTag;
    format.channels = info.channels;
    format.samplesPerSec = info.samplesPerSec;
    format.avgBytesPerSec = info.avgBytesPerSec;
    format.blockAlign = info.blockAlign;
    format.bitsPerSample = info.bitsPerSample;
    return true;
}

} // namespace

void TDirectX::SetDXResult(int32_t result)
{
    // Stored before Check so that Check reads the new result; a zero result skips Check.
    dxResult_ = result;
    if (result != 0)
        Check();
}

TDirectSound::TDirectSound(std::shared_ptr<SoundMixer> mixer) : mixer_(std::move(mixer))
{
}

TDirectSound::~TDirectSound()
{
    for (TDirectSoundBuffer* buffer : buffers_) {
        // Nulling device_ first stops each buffer from touching this list later, and Release
        // leaves the list as it is, so the loop stays valid.
        buffer->device_ = nullptr;
        buffer->Release();
    }
}

SoundMixer& TDirectSound::Mixer() const
{
    if (!mixer_)
        throw EDirectSoundError(formatMessage("%s not made", "IDirectSound"));
    return *mixer_;
}

void TDirectSound::SetCooperativeLevel(int32_t level)
{
    // Only stored; the mixer is not told, and success is reported.
    cooperativeLevel_ = level;
    SetDXResult(DSResult::Ok);
}

TDXSoundDirectSound::TDXSoundDirectSound(TDXSound& owner, std::shared_ptr<SoundMixer> mixer)
    : TDirectSound(std::move(mixer)), owner_(owner)
{
}

uint32_t TDXSoundDirectSound::FocusFlags() const
{
    if (StickyFocus)
        return DSBCaps::StickyFocus;
    return GlobalFocus ? DSBCaps::GlobalFocus : 0;
}

void TDXSoundDirectSound::Restore()
{
    owner_.Restore();
}

TDirectSoundBuffer::TDirectSoundBuffer(TDirectSound* device) : device_(device)
{
    if (device_)
        device_->buffers_.push_back(this);
}

TDirectSoundBuffer::~TDirectSoundBuffer()
{
    if (device_) {
        auto& list = device_->buffers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

SoundMixer& TDirectSoundBuffer::mixer() const
{
    // A buffer made with no device, such as TDXSound's closed primary, throws here.
    if (!device_)
        throw EDirectSoundError(formatMessage("%s not made", "IDirectSound"));
    return device_->Mixer();
}

MixerBuffer& TDirectSoundBuffer::platform() const
{
    if (!platform_)
        bufferNotMade();
    return *platform_;
}

void TDirectSoundBuffer::Check()
{
    // Only a loss needs action; the device then brings every buffer back.
    if (DXResult() == DSResult::BufferLost && device_)
        device_->Restore();
}

void TDirectSoundBuffer::adopt(std::shared_ptr<MixerBuffer> platform, const uint8_t* format, int32_t formatSize)
{
    platform_ = std::move(platform);
    if (format && formatSize > 0)
        format_.assign(format, format + formatSize);
    else
        format_.clear();
    lockCount_ = 0;
}

void TDirectSoundBuffer::Release()
{
    platform_.reset();
    format_.clear();
    lockCount_ = 0;
}

bool TDirectSoundBuffer::CreateBuffer(uint32_t flags, uint32_t bytes, const uint8_t* format, int32_t formatSize)
{
    // Getting the mixer first means a buffer without a device throws before its old sound is
    // released.
    SoundMixer& sound = mixer();
    Release();
    PcmFormat pcm;
    // Starts as BadFormat, so a missing or short format block is reported without asking the
    // mixer.
    MixResult result = MixBadFormat;
    std::shared_ptr<MixerBuffer> made;
    if (toPcmFormat(format, formatSize, pcm))
        made = sound.createBuffer(pcm, bytes, flags & ~DSBCaps::PrimaryBuffer, &result);
    if (made)
        adopt(std::move(made), format, formatSize);
    // Made() is read before SetDXResult, whose Check may start a device restore.
    const bool ok = Made();
    SetDXResult(result);
    return ok;
}

bool TDirectSoundBuffer::CreatePrimary()
{
    SoundMixer& sound = mixer();
    Release();
    MixResult result = MixOk;
    // The primary has no size of its own; its format block is rebuilt from the format the mixer
    // returns.
    auto made = sound.createBuffer(sound.outputFormat(), 0, DSBCaps::PrimaryBuffer, &result);
    if (made) {
        const auto block =
            makePCMWaveFormat(made->format().samplesPerSec, made->format().bitsPerSample, made->format().channels);
        adopt(std::move(made), block.data(), static_cast<int32_t>(block.size()));
    }
    const bool ok = Made();
    SetDXResult(result);
    return ok;
}

bool TDirectSoundBuffer::Duplicate(TDirectSoundBuffer& source)
{
    SoundMixer& sound = mixer();
    Release();
    // A source with no platform buffer yields InvalidCall; duplicating a buffer into itself ends
    // here too, because Release above has emptied it.
    MixResult result = MixInvalidCall;
    std::shared_ptr<MixerBuffer> made;
    if (source.platform_)
        made = sound.duplicate(source.platform_, &result);
    if (made)
        adopt(std::move(made), source.Format(), source.FormatSize());
    const bool ok = Made();
    SetDXResult(result);
    return ok;
}

void TDirectSoundBuffer::LoadFromWave(const TWave& wave, uint32_t flags)
{
    // A negative wave size is clamped to a zero-byte buffer.
    if (!CreateBuffer(flags, static_cast<uint32_t>(std::max(wave.Size(), 0)), wave.Format(), wave.FormatSize()))
        throw EDirectSoundBufferError(formatMessage("%s cannot be made", "Sound Buffer"));
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    if (!Lock(0, static_cast<uint32_t>(wave.Size()), &region1, &bytes1, &region2, &bytes2)) {
        // A buffer that cannot be filled is released rather than left made with unwritten sound.
        Release();
        throw EDirectSoundBufferError(formatMessage("%s cannot be locked", "Sound Buffer"));
    }
    std::memcpy(region1, wave.Data(), bytes1);
    if (region2 && bytes2)
        std::memcpy(region2, wave.Data() + bytes1, bytes2);
    Unlock();
}

uint32_t TDirectSoundBuffer::Flags() const
{
    return platform().flags();
}

uint32_t TDirectSoundBuffer::BufferBytes() const
{
    return platform().sizeBytes();
}

bool TDirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                              uint32_t* bytes2)
{
    MixerBuffer& buffer = platform();
    if (lockCount_ > 0) {
        // A second Lock reports InvalidCall and leaves the first lock's regions in place.
        SetDXResult(DSResult::InvalidCall);
        return false;
    }
    void* r1 = nullptr;
    void* r2 = nullptr;
    uint32_t b1 = 0;
    uint32_t b2 = 0;
    const MixResult result = buffer.lock(offset, bytes, &r1, &b1, &r2, &b2);
    if (result == MixOk) {
        lockRegion1_ = r1;
        lockRegion2_ = r2;
        lockBytes1_ = b1;
        lockBytes2_ = b2;
        lockCount_ = 1;
        *region1 = r1;
        *bytes1 = b1;
        // region2 and bytes2 may be null when the caller wants only one region; region1 and bytes1
        // must not be.
        if (region2 && bytes2) {
            *region2 = r2;
            *bytes2 = b2;
        }
    }
    SetDXResult(result);
    return result == MixOk;
}

void TDirectSoundBuffer::Unlock()
{
    if (lockCount_ == 0 || !platform_)
        return;
    // Cleared before the platform call, so a failing unlock still frees the buffer for the next
    // Lock.
    lockCount_ = 0;
    SetDXResult(platform_->unlock(lockRegion1_, lockBytes1_, lockRegion2_, lockBytes2_));
}

void TDirectSoundBuffer::Play(bool looping)
{
    SetDXResult(platform().play(looping));
}

void TDirectSoundBuffer::Stop()
{
    SetDXResult(platform().stop());
}

int32_t TDirectSoundBuffer::Position()
{
    uint32_t play = 0;
    SetDXResult(platform().getCurrentPosition(&play));
    return static_cast<int32_t>(play);
}

void TDirectSoundBuffer::SetPosition(int32_t position)
{
    // Negative positions become 0, so -5 sets the cursor to the start.
    SetDXResult(platform().setCurrentPosition(static_cast<uint32_t>(std::max(position, 0))));
}

uint32_t TDirectSoundBuffer::Status()
{
    // Reads such as this one and Volume, Pan and Frequency leave DXResult untouched.
    return platform().status();
}

int32_t TDirectSoundBuffer::Volume()
{
    return platform().volume();
}

void TDirectSoundBuffer::SetVolume(int32_t volume)
{
    SetDXResult(platform().setVolume(volume));
}

int32_t TDirectSoundBuffer::Pan()
{
    return platform().pan();
}

void TDirectSoundBuffer::SetPan(int32_t pan)
{
    SetDXResult(platform().setPan(pan));
}

int32_t TDirectSoundBuffer::Frequency()
{
    return static_cast<int32_t>(platform().frequency());
}

void TDirectSoundBuffer::SetFrequency(int32_t frequency)
{
    SetDXResult(platform().setFrequency(frequency));
}

void TDirectSoundBuffer::SetFormat(const uint8_t* format, int32_t formatSize)
{
    MixerBuffer& buffer = platform();
    PcmFormat pcm;
    if (!toPcmFormat(format, formatSize, pcm)) {
        SetDXResult(DSResult::BadFormat);
        return;
    }
    const MixResult result = buffer.setFormat(pcm);
    // format_ changes only when the mixer accepts, so Format() keeps describing the format in
    // force.
    if (result == MixOk)
        format_.assign(format, format + formatSize);
    SetDXResult(result);
}

} // namespace dt
