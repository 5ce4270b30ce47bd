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
    const GridModel& grid = s.StringGrid1;
    state.rows = grid.rowCount();
    state.cells.reserve(static_cast<size_t>(state.rows) * static_cast<size_t>(grid.colCount()));
    for (int row = 0; row < state.rows; ++row)
        for (int column = 0; column < grid.colCount(); ++column)
            state.cells.push_back(grid.cell(column, row));
    state.name = s.Edit2.text();
    state.tempo = s.Delay.Value();
    state.loops = s.Loop.value();
    state.playList = s.SongList.items();
    for (int i = 0; i < s.SongList.count(); ++i)
        state.ticks.push_back(s.SongList.checked(i));
    captureTempoShown(s, state);
    return state;
}

bool EditState::sameEdits(const EditState& other) const
{
    return rows == other.rows && cells == other.cells && name == other.name && tempo == other.tempo
        && loops == other.loops && playList == other.playList && ticks == other.ticks;
}

void applyEdits(TSequence& s, const EditState& state)
{
    GridModel& grid = s.StringGrid1;
    grid.setRowCount(state.rows);
    size_t at = 0;
    for (int row = 0; row < state.rows; ++row)
        for (int column = 0; column < grid.colCount(); ++column)
            grid.setCell(column, row, state.cells[at++]);
    s.Edit2.setText(state.name);
    // The name box writes the grid's name cell; the cell is the state's.
    grid.setCell(0, 0, state.cells.empty() ? std::string() : state.cells[0]);
    s.Delay.SetValue(state.tempo);
    s.StepDelay = state.stepDelay;
    s.StepInterval = state.stepInterval;
    // A running play list follows the tempo at once, as after a turn of the knob.
    if (s.PerPatternSpeed)
        s.DXTimer1.SetInterval(static_cast<uint16_t>(state.stepInterval));
    s.Label6.setCaption(state.readout);
    s.Loop.setValue(state.loops);
    if (s.SongList.items() != state.playList)
        s.SongList.assignItems(state.playList);
    for (size_t i = 0; i < state.ticks.size(); ++i)
        s.SongList.setChecked(static_cast<int>(i), state.ticks[i]);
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
    current_.tempo = sequence_.Delay.Value();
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
