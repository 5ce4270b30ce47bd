#pragma once

#include "music/Gain.h"

#include <cstdint>
#include <string>

namespace dt {

// What one grid cell plays: nothing, a kit sound at a level (1 loudest ..
// 9 quietest), or one of the 32 sample slotRecords.
struct CellSound {
    enum class Kind { Nothing, Kit, Sample };
    Kind kind = Kind::Nothing;
    std::string name; // the kit sound's name as listed, level blanked
    int level = 1;
    int slot = 0; // 1 .. 32 for a sample
};

// A kit hit's volume in hundredths of a decibel, by live playback's law.
constexpr int32_t levelVolume(int level)
{
    return music::liveVolume(level);
}

} // namespace dt
