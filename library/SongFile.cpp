/*
 * Builds a song file's lines: the items first, then five lines per slot record, numbered from 1 in
 * the order given. For example, 2 items and 32 slots give 2 + 160 = 162 lines.
 */
#include "library/SongFile.h"

#include "common/Numbers.h"

namespace dt::songfile {

std::vector<std::string> write(const std::vector<std::string>& items, const std::vector<SlotRecord>& slotRecords)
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

} // namespace dt::songfile
