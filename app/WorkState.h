#pragma once

#include "common/Errors.h"
#include "sequencer/WorkSnapshot.h"

#include <string>
#include <vector>

namespace dt {

struct Forms;

// Everything a person makes that no file holds by itself: the main
// window's work (the pattern with its name box, tempo and loops, the play
// list with its check marks) and the sample slots' sounds and settings.  Taking it is
// cheap enough to do after every action; putting it back is exact, so that
// captureWorkState(applyWorkState(x)) gives x again.
struct SlotState {
    std::string fileName; // what the slot's player plays; "Blank.wav" when empty
    int frequency = 0;
    int baseFrequency = 0;
    int pitchCents = 0;
    int volume = 0;
    int pan = 0;
    bool operator==(const SlotState&) const = default;
};

struct WorkState {
    static constexpr int kColumns = 7;
    WorkSnapshot work;
    std::vector<SlotState> sampleSlots; // slot 1 first; empty without a sample editor
    bool operator==(const WorkState&) const = default;
};

// A work state's text that cannot be read back.  The message names the line.
class EWorkStateError : public dt::Exception {
public:
    explicit EWorkStateError(const std::string& message) : dt::Exception(message) { }
};

WorkState captureWorkState(const Forms& forms);

// Puts the grid, name, tempo, loops and play list back, then every slot
// whose sound or settings differ, as loading a pattern or song does; no
// pattern or song file is read or written.  A slot whose sound cannot be
// opened keeps failing as a song's would, the other slots are still set,
// and the first such failure is thrown at the end.
void applyWorkState(Forms& forms, const WorkState& state);

// A line-based text of its own (Latin-1, the first line names the format
// and its version); cells and names may hold any byte.  fromLines refuses a
// text that is not whole with EWorkStateError "The work state is damaged at
// line N: ...".
std::vector<std::string> toLines(const WorkState& state);
WorkState fromLines(const std::vector<std::string>& lines);

} // namespace dt
