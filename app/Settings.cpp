#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "common/Numbers.h"
#include "render/PanningFile.h"

#include <cstdio>

namespace dt {

namespace {

std::string slotFileName(const std::string& folder, int slot)
{
    return joinPath(folder, "temp/sample" + intToStr(slot) + ".wav");
}

// The settings file's line n, read from the line buffer.  A file with too
// few lines fails as an empty line would.
std::string settingsLine(const ListModel& lines, int n)
{
    return n < lines.count() ? lines.item(n) : std::string();
}

} // namespace

void TSequence::readSettingsFile()
{
    MusicPad.assignItems(readLines(InWorkingFolder("Panning.dat")));
}

void TSequence::applyKitPans()
{
    applyPanningLines(DXWaveList1.Items(), MusicPad.items());
}

void TSequence::applyGridColours()
{
    StringGrid1.setColor(strToInt(settingsLine(MusicPad, 17)));
    StringGrid1.setFontColor(strToInt(settingsLine(MusicPad, 18)));
}

void TSequence::resetSlotFiles()
{
    for (int n = 1; n <= 32; ++n)
        std::remove(toFsPath(slotFileName(WorkingFolder, n)).c_str());
    const std::string blank = InWorkingFolder("Blank.wav");
    for (int n = 1; n <= 32; ++n)
        copyFileNoOverwrite(blank, slotFileName(WorkingFolder, n));
}

bool TSequence::FormClose()
{
    return guarded(dialogs(), [this] {
        MusicPad.clear();
        std::vector<std::string> lines;
        for (int i = 0; i <= 16; ++i) {
            int pan = 0;
            const std::string name = i <= KitLastIndex ? ComboBox1.item(i) : std::string();
            // An entry the kit does not hold keeps pan 0: closing is never
            // refused over a kit.
            const int index = name.empty() ? -1 : DXWaveList1.Items().IndexOf(name);
            if (index >= 0)
                pan = DXWaveList1.Items().Items(index).Pan();
            lines.push_back(intToStr(pan));
        }
        lines.push_back(intToStr(StringGrid1.color()));
        lines.push_back(intToStr(StringGrid1.fontColor()));
        MusicPad.assignItems(lines);
        writeLinesAtomic(joinPath(WorkingFolder, "Panning.dat"), lines);
        MusicPad.clear();
    });
}

} // namespace dt
