/*
 * Places recorded MIDI notes on pattern steps by frame. stepSounded() and add() both call place(),
 * which settles every waiting note that now has a known step after it. finish() settles the
 * remaining notes against an assumed next step. Steps must arrive in rising frame order for the
 * binary search to hold.
 */
#include "sequencer/MidiRecording.h"

#include <algorithm>
#include <utility>

namespace dt {

namespace {

// Where a kit cell's text holds its level digit.
constexpr size_t kLevelColumn = 11;

bool sameInstrument(const std::string& cell, const std::string& text)
{
    if (cell.size() != text.size())
        return false;
    // The level digit is skipped, so one instrument at any level counts as the same.
    for (size_t k = 0; k < cell.size(); ++k)
        if (k != kLevelColumn && cell[k] != text[k])
            return false;
    return true;
}

} // namespace

int nearestRow(int64_t frame, int64_t before, int beforeRow, int64_t after, int afterRow)
{
    // Exactly halfway goes to the later step.
    return 2 * (frame - before) < after - before ? beforeRow : afterRow;
}

int takeChannel(std::span<const std::string> cells, const std::string& text)
{
    for (size_t k = 0; k < cells.size(); ++k)
        if (sameInstrument(cells[k], text))
            return static_cast<int>(k) + 1;
    for (size_t k = 0; k < cells.size(); ++k)
        if (cells[k].empty())
            return static_cast<int>(k) + 1;
    return 0;
}

void MidiTake::begin()
{
    steps_.clear();
    waiting_.clear();
    placed_.clear();
    started_ = true;
}

void MidiTake::stepSounded(int row, int64_t frame)
{
    steps_.push_back({frame, row});
    place();
}

void MidiTake::add(Note note)
{
    waiting_.push_back(std::move(note));
    place();
}

void MidiTake::place()
{
    if (steps_.empty())
        return;
    std::erase_if(waiting_, [this](Note& note) {
        // This finds the first step strictly after the note, so a note exactly on a step finds the
        // step after it and then rounds back to its own.
        const auto next = std::upper_bound(steps_.begin(), steps_.end(), note.frame,
                                           [](int64_t frame, const Step& step) { return frame < step.frame; });
        if (next == steps_.end())
            return false;
        const int row = next == steps_.begin()
            ? next->row
            : nearestRow(note.frame, (next - 1)->frame, (next - 1)->row, next->frame, next->row);
        placed_.push_back({row, std::move(note.text)});
        return true;
    });
}

std::vector<MidiTake::Placed> MidiTake::takePlaced()
{
    return std::exchange(placed_, {});
}

std::vector<MidiTake::Placed> MidiTake::finish(int nextRow, int64_t intervalFrames)
{
    started_ = false;
    if (!steps_.empty()) {
        const Step last = steps_.back();
        for (Note& note : waiting_) {
            const int row = nextRow == 0
                ? last.row
                : nearestRow(note.frame, last.frame, last.row, last.frame + intervalFrames, nextRow);
            placed_.push_back({row, std::move(note.text)});
        }
    }
    waiting_.clear();
    steps_.clear();
    return takePlaced();
}

} // namespace dt
