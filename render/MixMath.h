#pragma once

#include "common/Numbers.h"
#include "music/Gain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The arithmetic of mixing one sound into the render's output, written once
// so that the sample-by-sample mixer of the WAV class and the song mixer
// that works a window at a time compute the very same numbers.  Every value
// is a double computed in the order written (the build forbids fused
// multiply-add), then rounded half to even.
namespace dt::wavaudio {

constexpr int32_t SampleMin = -32767;
constexpr int32_t SampleMax = 32767;

// The largest data part a WAV file's 32-bit sizes can describe.
constexpr int64_t MaxDataBytes = 0xFFFFFFFFLL - 36;

// The render's pan law lives beside the live volume, in the music model.
using PanGains = music::RenderPanGains;

inline PanGains panGains(double pan)
{
    return music::renderPanGains(pan);
}

inline double gainOf(const PanGains& gains, int channel)
{
    return channel == 0 ? gains.left : channel == 1 ? gains.right : 1.0;
}

// The frame a sound mixed at `time` seconds starts at.  Times so large that
// the frame cannot exist give INT64_MAX, which every caller treats as "too
// long for a WAV file".
inline int64_t startFrame(int32_t avgBytesPerSec, uint16_t blockAlign, double time)
{
    const double frame = avgBytesPerSec * time / blockAlign;
    if (!(std::abs(frame) < 4.0e18))
        return INT64_MAX;
    return roundHalfEven(frame);
}

// How many destination frames a source of `count` frames at its own rate
// occupies when played at `frequency` frames per second into an image of
// `rate` frames per second.  0 when nothing is to be mixed (no frames, or a
// rate of 0 that leaves the length undefined); INT64_MAX when it is longer
// than any WAV file.
inline int64_t mixLength(int32_t rate, int64_t count, int32_t sourceRate, int32_t frequency)
{
    if (count <= 0)
        return 0;
    const double duration = static_cast<double>(count) / sourceRate;
    const double frames = rate * (duration * sourceRate / frequency);
    if (std::isnan(frames) || frames < 0.5)
        return 0;
    if (!(frames < 4.0e18))
        return INT64_MAX;
    return std::max<int64_t>(roundHalfEven(frames), 0);
}

// Destination frame k of a sound of n frames reads between source frames
// i0 and i1, weighted w0 and w1.
struct Interpolation {
    int64_t i0;
    int64_t i1;
    double w0;
    double w1;
};

inline Interpolation interpolate(int64_t k, double ratio, int64_t count)
{
    const double p = static_cast<double>(k) / ratio;
    Interpolation at;
    at.i0 = static_cast<int64_t>(p);
    at.i1 = std::min<int64_t>(at.i0 + 1, count - 1);
    at.w0 = 1 - (p - static_cast<double>(at.i0));
    at.w1 = 1 - at.w0;
    return at;
}

// A contribution further than this from zero clips any sum the same way,
// so larger ones are kept at it (and never overflow an integer).
constexpr double ContributionLimit = 65536;

// What one source sample pair adds to one destination sample before the
// sum is clipped: Round(((a × w0 + b × w1) × volume) × gain).
inline int32_t contribution(int32_t a, int32_t b, double w0, double w1, double volume, double gain)
{
    const double value = ((a * w0 + b * w1) * volume) * gain;
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(roundHalfEven(std::clamp(value, -ContributionLimit, ContributionLimit)));
}

inline int32_t clipSample(int32_t value)
{
    return std::clamp(value, SampleMin, SampleMax);
}

} // namespace dt::wavaudio
