#pragma once

#include "sound/Wave.h"
#include "sound/mixer/MixerTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dt {

class MixerBuffer;
class SoundMixer;
class TDirectSoundBuffer;
class TDXSound;

// Result codes of device and buffer calls, as the mixer returns them.
namespace DSResult {
constexpr int32_t Ok = MixOk;
constexpr int32_t InvalidParam = MixInvalidParam;
constexpr int32_t OutOfMemory = MixOutOfMemory;
constexpr int32_t InvalidCall = MixInvalidCall;
constexpr int32_t ControlUnavailable = MixControlUnavailable;
constexpr int32_t BadFormat = MixBadFormat;
constexpr int32_t BufferLost = MixBufferLost;
} // namespace DSResult

// Buffer capability flags.
namespace DSBCaps {
constexpr uint32_t PrimaryBuffer = MixerFlags::Primary;
constexpr uint32_t ControlFrequency = MixerFlags::ControlFrequency;
constexpr uint32_t ControlPan = MixerFlags::ControlPan;
constexpr uint32_t ControlVolume = MixerFlags::ControlVolume;
constexpr uint32_t ControlAll = MixerFlags::ControlAll;
constexpr uint32_t StickyFocus = MixerFlags::StickyFocus;
constexpr uint32_t GlobalFocus = MixerFlags::GlobalFocus;
constexpr uint32_t PrecisePlayCursor = MixerFlags::PrecisePlayCursor;
} // namespace DSBCaps

// Bits of TDirectSoundBuffer::Status().
namespace DSBStatus {
constexpr uint32_t Playing = MixerStatus::Playing;
constexpr uint32_t BufferLost = MixerStatus::Lost;
constexpr uint32_t Looping = MixerStatus::Looping;
// Either bit means the buffer is sounding.
constexpr uint32_t Sounding = Playing | Looping;
} // namespace DSBStatus

// Cooperative levels; kept as a setting only, the mixer shares the output
// with everything else whatever the level.
namespace DSSCL {
constexpr int32_t Normal = 1;
constexpr int32_t Exclusive = 3;
} // namespace DSSCL

// Keeps the result of the last platform call.  A non-zero result is checked
// at once, which for buffers means: a lost buffer starts a restore of the
// device.
class TDirectX {
public:
    virtual ~TDirectX() = default;

    int32_t DXResult() const { return dxResult_; }
    void SetDXResult(int32_t result);

protected:
    TDirectX() = default;
    virtual void Check() { }

private:
    int32_t dxResult_ = 0;
};

// A sound device: the mixer it makes buffers in, and the buffer objects
// made on it.  Destroying the device releases the sound of every buffer
// object still registered, which stays behind as an object without a
// platform buffer ("IDirectSoundBuffer not made" when used).
class TDirectSound : public TDirectX {
public:
    explicit TDirectSound(std::shared_ptr<SoundMixer> mixer);
    ~TDirectSound() override;
    TDirectSound(const TDirectSound&) = delete;
    TDirectSound& operator=(const TDirectSound&) = delete;

    // EDirectSoundError "IDirectSound not made" without a mixer.
    SoundMixer& Mixer() const;
    const std::shared_ptr<SoundMixer>& MixerPtr() const { return mixer_; }

    int32_t BufferCount() const { return static_cast<int32_t>(buffers_.size()); }
    TDirectSoundBuffer& Buffers(int32_t index) const { return *buffers_.at(static_cast<size_t>(index)); }

    int32_t CooperativeLevel() const { return cooperativeLevel_; }
    void SetCooperativeLevel(int32_t level);

    // The focus flag secondary buffers get: none here.
    virtual uint32_t FocusFlags() const { return 0; }
    // Brings lost buffers back; nothing to do for a bare device.
    virtual void Restore() { }

private:
    friend class TDirectSoundBuffer;

    std::shared_ptr<SoundMixer> mixer_;
    std::vector<TDirectSoundBuffer*> buffers_;
    int32_t cooperativeLevel_ = 0;
};

// The device of a TDXSound: carries the focus flags its buffers are made
// with, and hands restores to the TDXSound.
class TDXSoundDirectSound : public TDirectSound {
public:
    TDXSoundDirectSound(TDXSound& owner, std::shared_ptr<SoundMixer> mixer);

    TDXSound& DXSound() const { return owner_; }

    bool GlobalFocus = false;
    bool StickyFocus = false;

    // Sticky focus wins; the two are never combined.
    uint32_t FocusFlags() const override;
    void Restore() override;

private:
    TDXSound& owner_;
};

// One sound buffer of a device.  The object can exist without a platform
// buffer (before it is made, after the platform refused it, after its device
// went); every operation that needs one then throws
// EDirectSoundBufferError "IDirectSoundBuffer not made".  Results other than
// success are kept in DXResult and raise nothing, except where a method says
// otherwise.
class TDirectSoundBuffer : public TDirectX {
public:
    // device may be null; making a buffer then throws EDirectSoundError
    // "IDirectSound not made".
    explicit TDirectSoundBuffer(TDirectSound* device);
    ~TDirectSoundBuffer() override;
    TDirectSoundBuffer(const TDirectSoundBuffer&) = delete;
    TDirectSoundBuffer& operator=(const TDirectSoundBuffer&) = delete;

    TDirectSound* DSound() const { return device_; }
    bool Made() const { return platform_ != nullptr; }

    // A secondary buffer of bytes in the given format block; false (result
    // kept) when the platform refuses.
    bool CreateBuffer(uint32_t flags, uint32_t bytes, const uint8_t* format, int32_t formatSize);
    // The device's primary buffer.
    bool CreatePrimary();
    // A buffer sharing source's sound bytes with its own position and
    // settings; false (result kept) when refused.
    bool Duplicate(TDirectSoundBuffer& source);
    void Release();

    // Makes a buffer of the wave's size and format and copies the sound in:
    // EDirectSoundBufferError "Sound Buffer cannot be made" /
    // "Sound Buffer cannot be locked".
    void LoadFromWave(const TWave& wave, uint32_t flags);

    uint32_t Flags() const;
    uint32_t BufferBytes() const;
    const uint8_t* Format() const { return format_.data(); }
    int32_t FormatSize() const { return static_cast<int32_t>(format_.size()); }
    WaveFormat FormatInfo() const { return WaveFormat::fromBytes(Format(), FormatSize()); }

    // One or two regions covering bytes from offset; false when the lock is
    // refused (a second lock before Unlock is).
    bool Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2, uint32_t* bytes2);
    void Unlock();

    void Play(bool looping);
    void Stop();
    // The play cursor, in bytes.
    int32_t Position();
    void SetPosition(int32_t position);
    uint32_t Status();

    int32_t Volume();
    void SetVolume(int32_t volume);
    int32_t Pan();
    void SetPan(int32_t pan);
    // The rate the buffer plays at, its own when 0 was set.
    int32_t Frequency();
    void SetFrequency(int32_t frequency);

    // Primary buffer only: asks for an output format.
    void SetFormat(const uint8_t* format, int32_t formatSize);
    void SetFormat(const std::vector<uint8_t>& format)
    {
        SetFormat(format.data(), static_cast<int32_t>(format.size()));
    }

    MixerBuffer* Platform() const { return platform_.get(); }
    // Shared, for players on other threads that make duplicates of it: the
    // mixer's buffers may be used from any thread but the audio one.
    std::shared_ptr<MixerBuffer> PlatformShared() const { return platform_; }

protected:
    void Check() override;

private:
    friend class TDirectSound;

    MixerBuffer& platform() const;
    SoundMixer& mixer() const;
    void adopt(std::shared_ptr<MixerBuffer> platform, const uint8_t* format, int32_t formatSize);

    TDirectSound* device_;
    std::shared_ptr<MixerBuffer> platform_;
    std::vector<uint8_t> format_;
    void* lockRegion1_ = nullptr;
    void* lockRegion2_ = nullptr;
    uint32_t lockBytes1_ = 0;
    uint32_t lockBytes2_ = 0;
    int lockCount_ = 0;
};

} // namespace dt
