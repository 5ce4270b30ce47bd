#pragma once

#include "music/Pattern.h"
#include "music/Song.h"

#include <optional>
#include <string>
#include <vector>

namespace dt::music {

// A sample slot as a pattern or song file records it: the file its player
// plays, its playback frequency and (songs only) its pan.  A value a file
// did not give, or gave in a line its reader skips, is absent.
struct SlotLine {
    std::string file = SampleSlot::kEmptyFile;
    std::optional<int> frequency;
    std::optional<int> pan;

    static SlotLine of(const SampleSlot& slot);
    // Any folder's "Blank.wav": loading a pattern leaves such a slot as it was.
    bool empty() const;
    bool operator==(const SlotLine& other) const = default;
};

std::vector<SlotLine> slotLines(const SampleSlots& sampleSlots);

// A pattern file, NAME.pat, one value a line, each line ended by CR LF:
// grid rows 0 .. N + 2 with seven texts each (the header, the channel
// captions, then each step's label and six cells, the last row being the
// one past the pattern's steps), the tempo, the loop count, then each
// slot's file and frequency.  N, the length, is on line 2.
struct PatternFile {
    Pattern pattern;
    std::vector<SlotLine> sampleSlots; // as many as the file holds, at most 32
    bool operator==(const PatternFile& other) const = default;
};

// The lines of a pattern and the given slots (an absent frequency is 0).
std::vector<std::string> patternFileLines(const Pattern& pattern, const std::vector<SlotLine>& sampleSlots);

// Reads a pattern file as loading a pattern does, into `into`: its grid
// rows (the pattern's later steps keep their cells), tempo and loops, and
// the slot lines it holds (a blank slot's frequency is not read; the
// section may stop after any slot).  On an error the values read before it
// stay in `into`.  Errors, in the order checked:
//   line 2 not an integer            EConvertError "'x' is not a valid integer value"
//   a length outside 1 .. 64         EConvertError "Pattern length N is outside 1 to 64 steps"
//   a grid block cut short           Exception "List index out of bounds (7(N+3) - 1)", nothing read
//   tempo, loops, a slot's frequency missing or not an integer: the
//                                    index error or EConvertError, the grid read
void readPatternFile(const std::vector<std::string>& lines, PatternFile& into);

// Reads a pattern as building a play list does: the grid rows, tempo and
// loops of a fresh pattern, the slot lines not read.  The tempo's and the
// loop count's lines must both be there before anything is read ("List
// index out of bounds (7(N+3) + 1)"); the other errors as above.
Pattern readPatternToPlay(const std::vector<std::string>& lines);

} // namespace dt::music
