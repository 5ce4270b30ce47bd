#pragma once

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

// A kit hit's volume in hundredths of a decibel: every level step is 5 dB
// quieter (level 1 is -5 dB, level 9 is -45 dB).
constexpr int32_t kLevelStepVolume = -500;
inline int32_t levelVolume(int level)
{
    return kLevelStepVolume * level;
}

} // namespace dt
