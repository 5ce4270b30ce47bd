#pragma once

#include <cmath>
#include <cstdint>

// How loud and where a hit sounds.  The program has two laws side by side,
// and each player keeps its own: live playback and the render are heard
// differently on purpose, and changing either changes what people hear.
namespace dt::music {

// Live playback (the pattern and play-list ticks): a kit hit's volume in
// hundredths of a decibel, 5 dB quieter for every level step (level 1 is
// -5 dB, level 9 is -45 dB, level 0 full volume).
constexpr int32_t kLiveLevelStep = -500;
constexpr int32_t liveVolume(int level)
{
    return kLiveLevelStep * level;
}

// The render (the window's render, drumtide-render, the stems and the
// MIDI velocities): a kit hit's linear gain, (10 - level) / 9, so level 1
// (or blank) is whole, 9 a ninth, and 0 above full scale (the mix clips).
constexpr double renderKitGain(int level)
{
    return (10 - level) / 9.0;
}

// The render: a sample slot's gain from its volume, -4000 .. 0 giving
// 0 .. 1 (the sample editor's range).
constexpr double renderSlotGain(int32_t volume)
{
    return (static_cast<double>(volume) + 4000) * 0.00025;
}

// The render's pans, -1 (left) .. 1 (right): a kit sound's from the pan
// knob's -2000 .. 2000, a slot's from the sample editor's -4000 .. 4000.
constexpr double renderKitPan(int32_t pan)
{
    return pan * 0.0005;
}
constexpr double renderSlotPan(int32_t pan)
{
    return pan * 0.00025;
}

struct RenderPanGains {
    double left = 1;
    double right = 1;
    bool operator==(const RenderPanGains& other) const = default;
};

// The render's pan law: the centre leaves both channels whole, turning
// towards one side only quietens the other, linearly; past either end the
// other side is silent.
inline RenderPanGains renderPanGains(double pan)
{
    if (pan > 1)
        return {0, 1};
    if (pan >= 0)
        return {1 - pan, 1};
    if (pan >= -1)
        return {1, 1 - std::abs(pan)};
    return {1, 0};
}

} // namespace dt::music
