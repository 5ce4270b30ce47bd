#pragma once

#include <cstdint>

namespace dt {

// Results of mixer calls.  The values are the sound interface's own result
// codes, so a sound layer that stores them as its last result keeps the
// numbers people look up (buffer lost is 0x88780096).
enum MixResult : int32_t {
    MixOk = 0,
    MixInvalidParam = static_cast<int32_t>(0x80070057u),
    MixOutOfMemory = static_cast<int32_t>(0x8007000Eu),
    MixInvalidCall = static_cast<int32_t>(0x88780032u),
    MixControlUnavailable = static_cast<int32_t>(0x8878001Eu),
    MixBadFormat = static_cast<int32_t>(0x88780064u),
    MixBufferLost = static_cast<int32_t>(0x88780096u),
};

// Buffer creation flags.  The control flags decide which of volume, pan and
// frequency a buffer accepts; the focus and cursor flags are kept as given.
namespace MixerFlags {
constexpr uint32_t Primary = 0x1;
constexpr uint32_t ControlFrequency = 0x20;
constexpr uint32_t ControlPan = 0x40;
constexpr uint32_t ControlVolume = 0x80;
constexpr uint32_t ControlAll = ControlFrequency | ControlPan | ControlVolume;
constexpr uint32_t StickyFocus = 0x4000;
constexpr uint32_t GlobalFocus = 0x8000;
constexpr uint32_t PrecisePlayCursor = 0x10000;
} // namespace MixerFlags

// Lock flags: start at the write cursor instead of the offset given, or
// lock the whole buffer whatever size was asked for.
namespace MixerLockFlags {
constexpr uint32_t FromWriteCursor = 0x1;
constexpr uint32_t EntireBuffer = 0x2;
} // namespace MixerLockFlags

// Bits of MixerBuffer::status().
namespace MixerStatus {
constexpr uint32_t Playing = 0x1;
constexpr uint32_t Lost = 0x2;
constexpr uint32_t Looping = 0x4;
} // namespace MixerStatus

// Units and ranges of the buffer settings.
namespace MixerRange {
constexpr int32_t VolumeMin = -10000; // hundredths of a decibel
constexpr int32_t VolumeMax = 0;
constexpr int32_t PanLeft = -10000;
constexpr int32_t PanRight = 10000;
constexpr int32_t FrequencyOriginal = 0; // the buffer's own rate
constexpr int32_t FrequencyMin = 100;    // Hz
constexpr int32_t FrequencyMax = 200000;
} // namespace MixerRange

// A PCM sample format: 8-bit unsigned or 16-bit signed, mono or stereo.
struct PcmFormat {
    static constexpr uint16_t TagPcm = 1;

    uint16_t formatTag = TagPcm;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;

    // A consistent format block: block align and byte rate follow from the
    // other three values.
    static PcmFormat make(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels)
    {
        PcmFormat format;
        format.channels = channels;
        format.samplesPerSec = samplesPerSec;
        format.bitsPerSample = bitsPerSample;
        format.blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
        format.avgBytesPerSec = format.blockAlign * samplesPerSec;
        return format;
    }

    bool operator==(const PcmFormat&) const = default;
};

} // namespace dt
