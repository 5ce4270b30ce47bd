#pragma once

#include <string>
#include <vector>

namespace dt {

// A pattern file, NAME.pat: the grid rows 0 .. N + 2 (seven cells each,
// one line per cell), the tempo, the loop count, then file name and
// frequency of each of the 32 sample slots.  N is on line 2.  The music
// model reads and writes it (music/PatternFormat.h); these are the pieces
// the render's readers still take.
namespace patternfile {

constexpr int MaxLength = 64;
constexpr int SlotCount = 32;

// The step count on line 2, refused unless it is 1 .. 64.
int length(const std::vector<std::string>& lines);

// The line at index, or the line buffer's index error past the end.
const std::string& line(const std::vector<std::string>& lines, size_t index);

// Line index of the tempo line for a pattern of `length` steps.
inline size_t tempoLine(int length)
{
    return 7 * static_cast<size_t>(length + 3);
}

} // namespace patternfile

// A pattern name becomes a file in the working folder only when it names
// one there: not empty, not ".", and no "/", "\", ".." or NUL.  Others are
// refused with EInvalidName.
void checkPatternName(const std::string& name);
std::string patternFilePath(const std::string& folder, const std::string& name);

// The slot caption of a file: its name without folder, minus its last
// four characters, cut to eight characters.
std::string slotCaption(const std::string& fileName);

// True when a slot file name stands for the empty slot.
bool isBlankSlotFile(const std::string& fileName);

} // namespace dt
