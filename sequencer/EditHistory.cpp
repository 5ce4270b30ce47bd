#include "sequencer/EditHistory.h"

#include "sequencer/Sequencer.h"

namespace dt {

namespace {

void captureTempoShown(const TSequence& s, EditState& state)
{
    state.stepDelay = s.StepDelay;
    state.stepInterval = s.StepInterval;
    state.readout = s.Label6.caption();
}

} // namespace

EditState captureEdits(const TSequence& s)
{
    EditState state;
    state.work = takeSnapshot(s);
    captureTempoShown(s, state);
    return state;
}

void applyEdits(TSequence& s, const EditState& state)
{
    putBackSnapshot(s, state.work);
    s.StepDelay = state.stepDelay;
    s.StepInterval = state.stepInterval;
    // A running play list follows the tempo at once, as after a turn of the knob.
    if (s.PerPatternSpeed)
        s.DXTimer1.SetInterval(static_cast<uint16_t>(state.stepInterval));
    s.Label6.setCaption(state.readout);
}

void EditHistory::settle()
{
    if (holding && holding())
        return;
    EditState now = captureEdits(sequence_);
    if (!started_) {
        current_ = std::move(now);
        started_ = true;
        return;
    }
    if (now.sameEdits(current_)) {
        // The readout the person saw last is the one this step brings back.
        current_ = std::move(now);
        return;
    }
    undo_.push_back(std::move(current_));
    if (undo_.size() > kStepsKept)
        undo_.pop_front();
    redo_.clear();
    current_ = std::move(now);
}

void EditHistory::rebase()
{
    current_ = captureEdits(sequence_);
    started_ = true;
}

void EditHistory::playbackSetTempo()
{
    current_.work.tempo = sequence_.Delay.Value();
    current_.work.pattern.setTempo(sequence_.CurrentPattern().tempo());
    captureTempoShown(sequence_, current_);
}

void EditHistory::undo()
{
    // An edit not yet settled is a step of its own, undone first.
    settle();
    if (undo_.empty())
        return;
    redo_.push_back(std::move(current_));
    current_ = std::move(undo_.back());
    undo_.pop_back();
    applyEdits(sequence_, current_);
}

void EditHistory::redo()
{
    if (redo_.empty())
        return;
    undo_.push_back(std::move(current_));
    current_ = std::move(redo_.back());
    redo_.pop_back();
    applyEdits(sequence_, current_);
}

} // namespace dt
