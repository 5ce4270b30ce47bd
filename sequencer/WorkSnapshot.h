#pragma once

#include "music/Pattern.h"
#include "music/Song.h"
#include "sequencer/PatternGridModel.h"

#include <string>

namespace dt {

class TSequence;

// The main window's work as one value, the one undo steps back through and
// the restore point keeps: the pattern (every step, shown or hidden, with
// its tempo and loops), the grid's row count, the name box (which may
// differ from the pattern's name), the tempo knob's exact value and the
// play list with its ticks.
struct WorkSnapshot {
    int rows = 0;
    music::Pattern pattern = blankGridPattern();
    std::string nameBox;
    double tempo = 0;
    music::PlayList playList;
    bool operator==(const WorkSnapshot&) const = default;
};

WorkSnapshot takeSnapshot(const TSequence& s);

// Puts the grid, the name box, the tempo knob, the loops box and the play
// list back as the snapshot has them, as the person's own edits would.
// What the tempo drives (the step length, the readout) is the caller's.
void putBackSnapshot(TSequence& s, const WorkSnapshot& snapshot);

} // namespace dt
