#pragma once

#include "common/Files.h"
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
