/*
 * Builds play lists from plain names and back, and tests a sample slot for the empty-slot file.
 */
#include "music/Song.h"

#include "common/Files.h"

namespace dt::music {

PlayList PlayList::of(const std::vector<std::string>& names)
{
    PlayList list;
    // New entries start unticked, and names() drops the ticks, so a round trip through names loses
    // them.
    for (const std::string& name : names)
        list.entries.push_back({name, false});
    return list;
}

std::vector<std::string> PlayList::names() const
{
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const PlayListEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

bool SampleSlot::empty() const
{
    return fileNamePart(file) == kEmptyFile;
}

} // namespace dt::music
