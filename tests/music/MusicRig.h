#pragma once

#include "common/Files.h"
#include "common/GridModel.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "music/PatternFormat.h"
#include "music/Song.h"
#include "music/Timeline.h"
#include "sequencer/Sequencer.h"
#include "sound/WaveCollection.h"

#include <string>
#include <vector>

namespace dt::test {

// The model's kit for the kit the main window has loaded.
inline music::Kit kitOf(const TSequence& s)
{
    music::Kit kit;
    kit.names.clear();
    kit.pans.clear();
    for (int i = 0; i <= s.KitLastIndex; ++i) {
        kit.names.push_back(s.ComboBox1.item(i));
        kit.pans.push_back(s.DXWaveList1.Items().Items(i).Pan());
    }
    return kit;
}

// The play list's patterns from their files in the working folder, read
// as the play list's building reads them.
inline music::PatternSource folderPatterns(const std::string& workingFolder)
{
    return [workingFolder](const std::string& name) {
        return music::readPatternToPlay(readLines(patternFilePath(workingFolder, name)));
    };
}

// One sample slot as the files record it, for the reference writers below.
struct SlotRecord {
    std::string fileName;
    int frequency = 0;
    int pan = 0;
};

// The pattern file's layout written straight from a grid, one cell a line,
// as the program wrote it before the model: what the model's writer must
// match byte for byte.
inline std::vector<std::string> gridPatternLines(const GridModel& grid, int length, int tempo, int loops,
                                                 const std::vector<SlotRecord>& slotRecords)
{
    std::vector<std::string> lines;
    for (int row = 0; row <= length + 2; ++row)
        for (int column = 0; column <= 6; ++column)
            lines.push_back(grid.cell(column, row));
    lines.push_back(intToStr(tempo));
    lines.push_back(intToStr(loops));
    for (const auto& slot : slotRecords) {
        lines.push_back(slot.fileName);
        lines.push_back(intToStr(slot.frequency));
    }
    return lines;
}

// The song file's layout written straight from the play list's names, as
// the program wrote it before the model.
inline std::vector<std::string> plainSongLines(const std::vector<std::string>& items,
                                               const std::vector<SlotRecord>& slotRecords)
{
    std::vector<std::string> lines = items;
    int i = 1;
    for (const auto& slot : slotRecords) {
        lines.push_back("<*sam" + intToStr(i++));
        lines.push_back(slot.fileName);
        lines.push_back(intToStr(slot.frequency));
        lines.push_back("//");
        lines.push_back(intToStr(slot.pan));
    }
    return lines;
}

// A file's text with every CR LF turned into the given line end.
inline std::string withLineEnds(const std::string& crlf, const std::string& end)
{
    std::string text;
    for (size_t i = 0; i < crlf.size(); ++i) {
        if (crlf.compare(i, 2, "\r\n") == 0) {
            text += end;
            ++i;
        } else {
            text += crlf[i];
        }
    }
    return text;
}

} // namespace dt::test
