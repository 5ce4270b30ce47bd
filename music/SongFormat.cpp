/*
 * Writes and reads the line layout of a song file: play-list names, then one block per sample
 * slot. The writer always emits the five-line slot form with pan; the reader accepts five or three
 * lines per slot, walking one index past each slot's lines.
 */
#include "music/SongFormat.h"

#include "common/Numbers.h"
#include "music/Lines.h"

namespace dt::music {

namespace {

const std::string kSlotMarker = "<*";
const std::string kPanFollows = "//";

} // namespace

std::vector<std::string> songFileLines(const PlayList& playList, const std::vector<SlotLine>& sampleSlots)
{
    std::vector<std::string> lines = playList.names();
    int number = 1;
    for (const SlotLine& slot : sampleSlots) {
        lines.push_back("<*sam" + intToStr(number++));
        lines.push_back(slot.file);
        lines.push_back(intToStr(slot.frequency.value_or(0)));
        lines.push_back(kPanFollows);
        lines.push_back(intToStr(slot.pan.value_or(0)));
    }
    return lines;
}

void readSongFile(const std::vector<std::string>& lines, SongFile& into)
{
    into = SongFile{};
    // Only the first marker is looked at; the later ones are counted.
    size_t at = 0;
    for (;; ++at) {
        const std::string& line = lineAt(lines, at);
        // Compares only the first two characters, so a line that is exactly "<*" matches and a
        // shorter line never does.
        if (line.compare(0, kSlotMarker.size(), kSlotMarker) == 0)
            break;
        into.playList.entries.push_back({line, false});
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // The pre-increment steps off the marker, or off whatever line the three-line form left as
        // the marker, onto the file.
        const std::string& file = lineAt(lines, ++at);
        SlotLine& read = into.sampleSlots.emplace_back();
        read.file = file;
        read.frequency = strToInt(lineAt(lines, ++at));
        if (lineAt(lines, ++at) == kPanFollows) {
            read.pan = strToInt(lineAt(lines, ++at));
            // Steps past the pan so at rests on the next slot's marker, as the three-line form
            // rests on the line after its frequency.
            ++at;
        }
    }
}

} // namespace dt::music
