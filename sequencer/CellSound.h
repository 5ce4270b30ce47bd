#pragma once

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

} // namespace dt
