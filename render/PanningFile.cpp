/*
 * Sets the pans of the kit's sounds 1 .. 16 from the settings file's lines: sound j takes
 * lines[j], so lines[0] is never read, and a nameless sound is skipped.
 */
#include "render/PanningFile.h"

#include "common/Numbers.h"
#include "sound/WaveCollection.h"

namespace dt {

void applyPanningLines(TWaveCollection& kit, const std::vector<std::string>& lines)
{
    constexpr int kPannedSounds = 16;
    for (int j = 1; j <= kPannedSounds && j < kit.Count(); ++j) {
        const std::string name = kit.Items(j).Name();
        if (name.empty())
            continue;
        const std::string line = j < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(j)] : std::string();
        kit.Find(name).SetPan(strToInt(line));
    }
}

} // namespace dt
