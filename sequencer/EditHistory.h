#pragma once

#include "sequencer/WorkSnapshot.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace dt {

class TSequence;

// What undo and redo bring back: the work as one snapshot, and the tempo
// as the window showed and used it.  Files are never part of it: undoing a
// load brings back the grid as it was, it does not unsave a file.
struct EditState {
    WorkSnapshot work;
    // The readout follows the knob one mouse movement behind, so it is
    // kept, not worked out again.  Changes to these alone make no step.
    int stepDelay = 0;
    int stepInterval = 0;
    std::string readout;

    bool sameEdits(const EditState& other) const { return work == other.work; }
};

EditState captureEdits(const TSequence& s);
// Puts a state back as the person's own edits would, with the tempo
// exactly as the step had it (knob, readout and step length).
void applyEdits(TSequence& s, const EditState& state);

// The person's changes to the pattern and the play list, one step per
// action.  The view calls settle() after each action of the person (a
// click, a key, a drop, a menu item), and the changes since the last
// settle become one step; a drag of a knob is settled when the button
// comes up, so it is one step too.  The tempo a song's playback sets for
// each pattern is taken in without a step (playbackSetTempo()).
class EditHistory {
public:
    static constexpr size_t kStepsKept = 2000;

    explicit EditHistory(TSequence& sequence) : sequence_(sequence) { }

    // While this says so (a mouse button is down), settling waits.
    std::function<bool()> holding;

    void settle();
    // Takes the present state as the start, with no step (after start-up).
    void rebase();
    void playbackSetTempo();
    void undo();
    void redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

private:
    TSequence& sequence_;
    bool started_ = false;
    EditState current_;
    std::deque<EditState> undo_;
    std::vector<EditState> redo_;
};

} // namespace dt
