#include "sequencer/MidiRecording.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace dt {
namespace {

// A four-step pattern on grid rows 2 .. 5 that goes round, a step every
// 5760 frames (120 ms at 48 kHz), the first step at frame 10 000.
constexpr int64_t kFirst = 10000;
constexpr int64_t kStep = 5760;
constexpr int kSteps = 4;

int64_t stepFrame(int k)
{
    return kFirst + k * kStep;
}

int stepRow(int k)
{
    return 2 + k % kSteps;
}

TEST(MidiTake, EachNoteLandsOnItsNearestStep)
{
    struct Case {
        const char* what;
        int64_t frame;
        int row;
    } const cases[] = {
        {"on the first step", stepFrame(0), 2},
        {"one frame late", stepFrame(0) + 1, 2},
        {"just under half a step late", stepFrame(0) + kStep / 2 - 1, 2},
        {"half a step late: the next step", stepFrame(0) + kStep / 2, 3},
        {"one frame early for step 2", stepFrame(1) - 1, 3},
        {"20 ms late on step 3", stepFrame(2) + 960, 4},
        {"20 ms early for step 4", stepFrame(3) - 960, 5},
        {"late on the last step", stepFrame(3) + 100, 5},
        {"just before step 1 of the next pass", stepFrame(4) - 1, 2},
        {"10 ms early for step 1 of the next pass", stepFrame(4) - 480, 2},
        {"early on step 2 of the next pass", stepFrame(5) - 300, 3},
        {"before the take's first step", kFirst - 2000, 2},
    };
    // The note may come before or after the output passes the steps
    // around it: the result is the same.
    for (const bool noteFirst : {true, false}) {
        for (const Case& c : cases) {
            MidiTake take;
            take.begin();
            int k = 0;
            if (!noteFirst) {
                while (stepFrame(k) <= c.frame)
                    take.stepSounded(stepRow(k), stepFrame(k)), ++k;
            }
            take.add({c.frame, "Snare     [3]"});
            EXPECT_TRUE(take.takePlaced().empty() || k > 0) << c.what;
            std::vector<MidiTake::Placed> placed;
            for (; placed.empty() && k < 8; ++k) {
                take.stepSounded(stepRow(k), stepFrame(k));
                placed = take.takePlaced();
            }
            ASSERT_EQ(placed.size(), 1u) << c.what;
            EXPECT_EQ(placed[0].row, c.row) << c.what << (noteFirst ? ", note first" : ", steps first");
            EXPECT_EQ(placed[0].text, "Snare     [3]") << c.what;
        }
    }
}

// Stop comes before the step after the last notes is known: they land by
// the interval, on the row that would have come next, or on the last step
// of a pattern that ended.
TEST(MidiTake, NotesAfterTheLastStepLandWhenTheTakeEnds)
{
    struct Case {
        int64_t after;
        int nextRow;
        int row;
    } const cases[] = {
        {100, 4, 3}, {kStep / 2 - 1, 4, 3}, {kStep / 2, 4, 4}, {kStep - 1, 2, 2}, {kStep - 1, 0, 3},
    };
    for (const Case& c : cases) {
        MidiTake take;
        take.begin();
        take.stepSounded(2, stepFrame(0));
        take.stepSounded(3, stepFrame(1));
        take.add({stepFrame(1) + c.after, "Kick      [1]"});
        EXPECT_TRUE(take.takePlaced().empty());
        const auto placed = take.finish(c.nextRow, kStep);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].row, c.row) << c.after << " frames after, next row " << c.nextRow;
        EXPECT_FALSE(take.started());
    }
    MidiTake none;
    none.begin();
    none.add({500, "Kick      [1]"});
    EXPECT_TRUE(none.finish(2, kStep).empty()) << "no step sounded: nothing to place on";
}

// Sixteen notes a second for a minute, on and between the steps, each
// arriving a few milliseconds after its frame as the steps' reports do:
// every note is placed, in the order played.
TEST(MidiTake, NoNoteIsLostAtSixteenNotesASecond)
{
    constexpr int64_t kRate = 48000;
    constexpr int64_t kApart = kRate / 16;
    constexpr int kNotes = 16 * 60;
    // Frames after its own that a note, and a step's report, arrive.
    constexpr int64_t kArrives = 200;
    constexpr int64_t kReported = 300;
    MidiTake take;
    take.begin();
    size_t placed = 0;
    int k = 0;
    for (int n = 0; n < kNotes; ++n) {
        const int64_t frame = kFirst + n * kApart + (n % 5) * 37;
        while (stepFrame(k) + kReported <= frame + kArrives)
            take.stepSounded(stepRow(k), stepFrame(k)), ++k;
        take.add({frame, std::to_string(n)});
        for (const auto& p : take.takePlaced()) {
            EXPECT_EQ(p.text, std::to_string(placed)) << "in the order played";
            ++placed;
        }
    }
    placed += take.finish(stepRow(k), kStep).size();
    EXPECT_EQ(placed, static_cast<size_t>(kNotes));
}

TEST(MidiTake, ANoteGoesToItsInstrumentsChannelElseTheFirstEmptyOne)
{
    const std::string snare = "Snare     [3]";
    struct Case {
        const char* what;
        std::array<std::string, 6> cells;
        int channel;
    } const cases[] = {
        {"an empty row", {"", "", "", "", "", ""}, 1},
        {"the snare at another level", {"Kick      [1]", "", "Snare     [7]", "", "", ""}, 3},
        {"the snare without a level", {"Kick      [1]", "Snare     [ ]", "", "", "", ""}, 2},
        {"other instruments first", {"Kick      [1]", "ClsHiat   [5]", "", "", "", ""}, 3},
        {"a gap before the end", {"Kick      [1]", "", "Clap      [2]", "", "", ""}, 2},
        {"a sample slot's name", {"Sample5", "", "", "", "", ""}, 2},
        {"a full row",
         {"Kick      [1]", "Clap      [2]", "Ride      [1]", "Rim Shot  [1]", "Shaker    [1]", "Cowbell   [1]"},
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeChannel(c.cells, snare), c.channel) << c.what;
}

} // namespace
} // namespace dt
