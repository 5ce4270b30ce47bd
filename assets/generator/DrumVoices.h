#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dt::assets {

// One instrument of the default kit: its bare name (at most 10 characters),
// its 16-bit mono samples at 44 100 Hz, and how many overlapping copies of
// it may sound at once (0 = no limit).
struct DrumVoice {
    std::string name;
    std::vector<int16_t> samples;
    int32_t maxPlayingCount = 0;
};

// The 16 instruments of the default kit, most used first (the kit list shows
// them in this order).
std::vector<DrumVoice> synthesizeDrumKit();

} // namespace dt::assets
