#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dt {

// A take of Edit > "Record from MIDI": the notes played on the MIDI input
// while a pattern plays, each placed on the step nearest to it.
//
// Frames are the mixer's output frames, on which the transport plays the
// steps and a pad's note arrives.  A note lands on the step before it until
// it lies half a step or more after that step, and on the next step from
// there on: a note just before the first step of the next pass lands on
// that first step, one before the take's first step on the first step.
// The steps' frames come as the output passes them, so a note waits until
// the step after it is known (or the take ends).
class MidiTake {
public:
    struct Note {
        int64_t frame = 0;
        std::string text; // the cell text the note plays
    };
    struct Placed {
        int row = 0; // the grid row of the step
        std::string text;
        bool operator==(const Placed& other) const = default;
    };

    // A new take: no step and no note yet.
    void begin();
    bool started() const { return started_; }
    // The output passed a step: its grid row and frame, in playing order.
    void stepSounded(int row, int64_t frame);
    void add(Note note);
    // The notes whose step is known, in the order they came; they leave
    // the take.
    std::vector<Placed> takePlaced();
    // The take ends: the notes after its last step go to that step, or to
    // nextRow when they lie half of intervalFrames or more after it
    // (nextRow 0: no step follows).  Without a step, nothing is placed.
    std::vector<Placed> finish(int nextRow, int64_t intervalFrames);

private:
    struct Step {
        int64_t frame = 0;
        int row = 0;
    };
    std::vector<Step> steps_;
    std::vector<Note> waiting_;
    std::vector<Placed> placed_;
    bool started_ = false;

    void place();
};

// The grid row whose nearest step a note at frame has, between a step at
// `before` (row beforeRow) and the next at `after` (row afterRow).
int nearestRow(int64_t frame, int64_t before, int beforeRow, int64_t after, int afterRow);

// The channel (1 .. cells.size()) whose cell a recorded note's text goes
// into: the one that already holds its instrument (at any level), else the
// first empty one; 0 when every cell holds another instrument.
int takeChannel(std::span<const std::string> cells, const std::string& text);

} // namespace dt
