#pragma once

#include "music/PatternFormat.h"
#include "music/Song.h"

#include <string>
#include <vector>

namespace dt::music {

// A song file (.sng), one value a line, each line ended by CR LF: the play
// list's names, then for each of the 32 slots "<*samN", its file, its
// frequency, "//" and its pan.  Readers also take a slot of three lines,
// without "//" and the pan.
struct SongFile {
    PlayList playList;
    std::vector<SlotLine> sampleSlots; // the slots read, in order
    bool operator==(const SongFile& other) const = default;
};

// An absent frequency or pan is 0.
std::vector<std::string> songFileLines(const PlayList& playList, const std::vector<SlotLine>& sampleSlots);

// Reads a song file as opening a song does, into `into` (emptied first):
// the lines before the first one beginning "<*" are the play list; from
// there, slot by slot, the file, the frequency and, where the next line is
// "//", the pan; a slot whose next line is not "//" takes it as the next
// slot's marker.  On an error what was read before it stays in `into`: the
// names read, and the slots, the last of them without its frequency when
// that was the line at fault.  Errors: the index error "List index out of
// bounds (N)" when the file has no "<*" line or ends inside the slots
// (also right after slot 32's frequency: the reader looks for "//"), and
// EConvertError for a frequency or pan that is not an integer.
void readSongFile(const std::vector<std::string>& lines, SongFile& into);

} // namespace dt::music
