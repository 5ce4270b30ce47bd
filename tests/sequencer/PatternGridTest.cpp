/*
 * Checks how the sequencer window lays out its pattern grid: the length and time read from each
 * time-bar entry, the row count and header after applying one, the step labels, and hiding and
 * restoring steps. It also covers how a cell's text resolves to a sound, and how the tempo knob
 * and loops box feed the readout, the timers and the window's pattern. Applying a length needs the
 * time bar's change event before the apply button, which choose provides. The grid keeps the step
 * labels in column 0 and the header in row 0, with step n on row n + 1.
 */
#include "ProgramTest.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

#include <functional>

namespace dt {
namespace {

using test::kitName;

class PatternGrid : public test::ProgramTest {
protected:
    void choose(const std::string& entry)
    {
        s->TimeBar.setText(entry);
        // The change event records the choice; without it the apply button keeps the old length.
        s->TimeBarChange();
        s->BitBtn13Click();
    }
};

TEST_F(PatternGrid, EveryTimeBarEntryGivesItsLengthAndTime)
{
    // One {length, time} pair for each time-bar entry, in list order; both values come back as
    // strings.
    const int expected[][2] = {{16, 4}, {16, 8}, {16, 16}, {8, 8},   {8, 4},  {8, 2},  {4, 4},   {4, 2},
                               {12, 4}, {24, 4}, {24, 8},  {32, 16}, {32, 8}, {32, 4}, {64, 32}, {64, 16},
                               {64, 8}, {64, 4}, {3, 3},   {9, 3},   {12, 3}, {15, 3}, {7, 4},   {7, 7}};
    ASSERT_EQ(s->TimeBar.count(), 24);
    for (int i = 0; i < 24; ++i) {
        const std::string& entry = s->TimeBar.item(i);
        EXPECT_EQ(timeBarLength(entry), std::to_string(expected[i][0])) << entry;
        EXPECT_EQ(timeBarTime(entry), std::to_string(expected[i][1])) << entry;
    }
}

TEST_F(PatternGrid, ApplyingSevenFourRelabelsTheGrid)
{
    choose("7  | 4");
    // Seven steps give 9 rows, length + 2, with step 7 on row 8; header column 2 shows the length
    // and column 4 the time.
    EXPECT_EQ(s->StringGrid1.rowCount(), 9);
    EXPECT_EQ(s->StringGrid1.cell(2, 0), "7");
    EXPECT_EQ(s->StringGrid1.cell(4, 0), "4");
}

// Step n of a bar of time t is labelled "n:k", k = (n - 1) mod t, with a "*"
// on the first step of each beat group (k = 0): in the grid at start-up,
// after choosing a length, after "Clear pattern", and in a saved pattern
// file.
TEST_F(PatternGrid, StepLabelsCountWithinTheTime)
{
    // Step n's label sits in column 0 of row n + 1.
    const auto gridLabel = [this](int step) { return s->StringGrid1.cell(0, step + 1); };
    const std::vector<std::string> sixteenByFour = {"1:0*", "2:1",  "3:2",  "4:3",  "5:0*",  "6:1",  "7:2",  "8:3",
                                                    "9:0*", "10:1", "11:2", "12:3", "13:0*", "14:1", "15:2", "16:3"};
    // The cases run in order on one window, each starting from the state the previous one left.
    // For example, in 32 | 8, step 9 gives k = 8 mod 8 = 0, which is "9:0*". The file case chooses
    // 16 | 4 again so its labels match sixteenByFour.
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<std::string(int)> label;
        std::vector<std::pair<int, std::string>> steps; // empty: all of sixteenByFour
    } cases[] = {
        {"at start-up", [] {}, gridLabel, {}},
        {"7 | 4",
         [this] { choose("7  | 4"); },
         gridLabel,
         {{1, "1:0*"}, {2, "2:1"}, {3, "3:2"}, {4, "4:3"}, {5, "5:0*"}, {6, "6:1"}, {7, "7:2"}}},
        {"3 | 3", [this] { choose("3  | 3"); }, gridLabel, {{1, "1:0*"}, {2, "2:1"}, {3, "3:2"}}},
        {"32 | 8",
         [this] { choose("32 | 8 "); },
         gridLabel,
         {{1, "1:0*"}, {8, "8:7"}, {9, "9:0*"}, {17, "17:0*"}, {32, "32:7"}}},
        {"64 | 32", [this] { choose("64 | 32"); }, gridLabel, {{32, "32:31"}, {33, "33:0*"}, {64, "64:31"}}},
        {"Clear pattern keeps them",
         [this] {
             choose("7  | 4");
             // Clearing the pattern empties the cells but keeps the labels of the chosen length.
             s->BitBtn7Click();
         },
         gridLabel,
         {{1, "1:0*"}, {2, "2:1"}, {3, "3:2"}, {4, "4:3"}, {5, "5:0*"}, {6, "6:1"}, {7, "7:2"}}},
        {"a saved pattern file",
         [this] {
             choose("16 | 4");
             s->Edit2.setText("labels");
             // Saving writes labels.pat into the working folder, and the label reader below reads
             // it back line by line.
             s->BitBtn6Click();
         },
         // Line 7 (n + 1) of the file is step n's label.
         [this](int step) { return readLines(s->WorkingFolder + "/labels.pat").at(7 * static_cast<size_t>(step + 1)); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // An empty step list means all sixteen labels of 16 | 4 are checked.
        if (c.steps.empty()) {
            for (int n = 1; n <= 16; ++n)
                EXPECT_EQ(c.label(n), sixteenByFour[static_cast<size_t>(n - 1)]) << n;
        }
        for (const auto& [step, label] : c.steps)
            EXPECT_EQ(c.label(step), label) << step;
    }
}

TEST_F(PatternGrid, ApplyWithoutAChoiceChangesNothing)
{
    s->TimeBar.setText("7  | 4"); // shown but never chosen: no change event
    s->BitBtn13Click();
    // Still 16 steps: 18 rows, and the header still shows 16.
    EXPECT_EQ(s->StringGrid1.rowCount(), 18);
    EXPECT_EQ(s->StringGrid1.cell(2, 0), "16");
}

TEST_F(PatternGrid, ShrinkingHidesStepsAndGrowingBringsThemBack)
{
    choose("32 | 8 ");
    s->Edit2.setText("groove");
    s->StringGrid1.setCell(0, 0, "groove");
    // Rows 18 to 33 are steps 17 to 32; each gets SampleN with N = row − 17, in column 1 + row mod
    // 6, so row 18 gets Sample1 in column 1.
    for (int row = 18; row <= 33; ++row)
        s->StringGrid1.setCell(1 + row % 6, row, "Sample" + std::to_string(row - 17));
    // Shrinking to 16 steps hides rows 18 to 33 without losing their cells; growing back shows
    // them as written, and the title in cell (0, 0) stays.
    choose("16 | 4");
    EXPECT_EQ(s->StringGrid1.rowCount(), 18);
    choose("32 | 8 ");
    EXPECT_EQ(s->StringGrid1.rowCount(), 34);
    for (int row = 18; row <= 33; ++row)
        EXPECT_EQ(s->StringGrid1.cell(1 + row % 6, row), "Sample" + std::to_string(row - 17));
    EXPECT_EQ(s->StringGrid1.cell(0, 0), "groove");
}

TEST_F(PatternGrid, CellsResolveToKitSoundsSlotsOrNothing)
{
    std::string snare9 = kitName("Snare");
    snare9[11] = '9';
    std::string kickUpper = "KICK      [4]";
    // Kit names match in any letter case, so "KICK" resolves to the Kick sound, and the level
    // defaults to 1. Sample slots run from 1 to 32 and also match in any case. An unknown name, an
    // empty text and slot 33 all resolve to nothing.
    const struct {
        std::string text;
        CellSound::Kind kind;
        std::string name;
        int level;
        int slot;
    } cases[] = {
        {kitName("Snare"), CellSound::Kind::Kit, kitName("Snare"), 1, 0},
        {snare9, CellSound::Kind::Kit, kitName("Snare"), 9, 0},
        {kickUpper, CellSound::Kind::Kit, kitName("Kick"), 4, 0},
        {"Sample3", CellSound::Kind::Sample, "", 1, 3},
        {"sample32", CellSound::Kind::Sample, "", 1, 32},
        {"", CellSound::Kind::Nothing, "", 1, 0},
        {kitName("Bongo"), CellSound::Kind::Nothing, "", 1, 0},
        {"Sample33", CellSound::Kind::Nothing, "", 1, 0},
    };
    for (const auto& c : cases) {
        const CellSound sound = s->ResolveCell(c.text);
        EXPECT_EQ(sound.kind, c.kind) << "'" << c.text << "'";
        // The name and level are checked only for kit cells, and the slot only for samples.
        if (c.kind == CellSound::Kind::Kit) {
            EXPECT_EQ(sound.name, c.name) << c.text;
            EXPECT_EQ(sound.level, c.level) << c.text;
        }
        if (c.kind == CellSound::Kind::Sample) {
            EXPECT_EQ(sound.slot, c.slot) << c.text;
        }
    }
}

TEST_F(PatternGrid, ALevelThatIsNotADigitCannotBePlayed)
{
    std::string bad = kitName("Snare");
    bad[11] = 'x';
    // A level character that is not a digit fails the conversion with EConvertError instead of
    // resolving to nothing.
    EXPECT_THROW(s->ResolveCell(bad), EConvertError);
}

TEST(TempoReadout, RoundsHalvesToEven)
{
    // The readouts match 7200 divided by the delay, rounded half to even: 7200 / 64 = 112.5 gives
    // 112, and 7200 / 140 ≈ 51.4 gives 51.
    const struct {
        int delay;
        const char* readout;
    } cases[] = {
        {60, "120"}, {48, "150"}, {64, "112"}, {140, "51"}, {5, "1440"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tempoReadout(c.delay), c.readout) << c.delay;
}

TEST_F(PatternGrid, TurningTheTempoKnobUpdatesTheReadoutAndThePlayListTimer)
{
    s->Delay.SetValue(48);
    s->DelayChange();
    // The step interval is twice the delay, so 48 gives 96, and the play-list timer takes that
    // interval while speed is set per pattern.
    EXPECT_EQ(s->StepDelay, 48);
    EXPECT_EQ(s->StepInterval, 96);
    EXPECT_EQ(s->DXTimer1.Interval(), 96);
    EXPECT_EQ(s->Label6.caption(), "150");

    s->PerPatternSpeed = false;
    // 64.4 is taken as 64, giving interval 128 and readout 112, while global speed leaves the
    // timer at 96.
    s->Delay.SetValue(64.4);
    s->DelayChange();
    EXPECT_EQ(s->StepInterval, 128);
    EXPECT_EQ(s->DXTimer1.Interval(), 96) << "global speed keeps the play-list timer";
    EXPECT_EQ(s->Label6.caption(), "112");
}

TEST_F(PatternGrid, TheKnobsMouseMoveUsesTheValueFromBeforeTheMove)
{
    s->Delay.MouseDown(TBJKnob::Button::Left, 100);
    s->Delay.MouseMove(0); // 100 px up: 60 - 67.5, clamped to 5
    // The first move's handler still sees the old value 60, so the readout stays at 120; the
    // second move sees 5 and shows 1440.
    EXPECT_EQ(s->Label6.caption(), "120");
    s->Delay.MouseMove(0);
    EXPECT_EQ(s->Label6.caption(), "1440");
    s->Delay.MouseUp(TBJKnob::Button::Left);
}

// The grid, the tempo knob and the loops box show the window's pattern:
// what is written through them is the pattern at once, also for whoever
// hears of the change, and the cell texts stay as written.
TEST_F(PatternGrid, TheControlsShowTheWindowsPattern)
{
    const std::string snare3 = kitName("Snare").replace(11, 1, "3");
    const std::string level0 = kitName("Kick").replace(11, 1, "0");
    // The pattern classifies texts on its own terms: a level of 0 and an unknown kit name still
    // count as kit cells, and "Sample07" is plain text rather than a slot.
    const struct {
        const char* what;
        std::string text;
        music::Cell::Kind kind;
    } cases[] = {
        {"a kit cell at a level", snare3, music::Cell::Kind::Kit},
        {"a level digit 0", level0, music::Cell::Kind::Kit},
        {"a kit cell naming no instrument", "Bongo     [ ]", music::Cell::Kind::Kit},
        {"a sample slot", "Sample12", music::Cell::Kind::Slot},
        {"a text naming nothing", "Sample07", music::Cell::Kind::Text},
    };
    for (const auto& c : cases) {
        // Grid column 4, row 3 is the pattern's cell(2, 4), which is step 2 in column 4.
        s->StringGrid1.setCell(4, 3, c.text);
        const music::Cell cell = s->GridPattern().cell(2, 4);
        EXPECT_EQ(cell.kind(), c.kind) << c.what;
        EXPECT_EQ(cell.text(), c.text) << c.what;
        EXPECT_EQ(s->StringGrid1.cell(4, 3), c.text) << c.what;
    }
    EXPECT_EQ(s->GridPattern().cell(1, 4), music::Cell()) << "the step above is untouched";

    int heardTempo = 0;
    int heardLoops = 0;
    // The handlers read the pattern while the signal fires, which shows it is already updated for
    // listeners; 72.6 is stored as tempo 73.
    QObject::connect(&s->Delay, &TBJKnob::repaintRequested, [&] { heardTempo = s->GridPattern().tempo(); });
    QObject::connect(&s->Loop, &ControlModel::changed, [&] { heardLoops = s->GridPattern().loops(); });
    s->Delay.SetValue(72.6);
    s->Loop.setValue(5);
    EXPECT_EQ(heardTempo, 73);
    EXPECT_EQ(heardLoops, 5);
}

} // namespace
} // namespace dt
