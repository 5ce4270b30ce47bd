#pragma once

#include <string>
#include <vector>

namespace dt {

// The play sequence of a song, built from the files without touching the
// main window, for the exports: the same items the main window's play-list
// building puts in its play sequence ("//", the tempo as
// the tempo knob holds it (5 .. 140), the cells of every loop, "%%%").

// Entries `start` .. last of a play list, each read from its pattern file
// in the working folder.  Errors as the play list's building gives them.
std::vector<std::string> songSequence(const std::string& workingFolder, const std::vector<std::string>& entries,
                                      int start);

// The instrument list indexes a sequence uses, in increasing order (the
// order the render mixes them in).
std::vector<int> usedInstruments(const std::vector<std::string>& sequence,
                                 const std::vector<std::string>& instrumentList);

} // namespace dt
