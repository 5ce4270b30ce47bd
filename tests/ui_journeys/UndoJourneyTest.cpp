/*
 * Journey tests that drive the main window through clicks, keys and menus, then walk back with
 * undo and redo to check that each user action is exactly one step. The actions covered are a grid
 * edit, a knob drag, a length change, a pattern load, play-list edits, New Song and song playback.
 * The Undo fixture adds the Ctrl+Z and Ctrl+Shift+Z shortcuts, a cell reader, and savePattern,
 * which places one hit and saves it. Each test captures values before acting and compares them
 * after every undo, so the order of the undos mirrors the order of the edits in reverse.
 */
#include "Journey.h"

#include "ui/SequenceView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>

namespace dt {
namespace {

using test::kitName;

class Undo : public test::Journey {
protected:
    void undo() { key(&mainWindow(), Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(&mainWindow(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    std::string cell(int column, int row) const { return s->StringGrid1.cell(column, row); }

    // Picks the instrument, puts one hit at column 1, row 2 and saves under the name; each save
    // also appends the pattern to the play list, as the two saves giving {"Aa", "Bb"} show.
    void savePattern(const std::string& name, const std::string& instrument)
    {
        pickInstrument(instrument);
        clickCell(1, 2);
        saveAs(name);
        wait(20);
    }
};

TEST_F(Undo, EachGridEditIsOneStepBackAndForth)
{
    pickInstrument("Snare");
    clickCell(1, 2);
    // A digit typed after a click sets that hit's level; the level is the character at index 11 of
    // the cell text.
    type(&mainWindow(), "7");
    clickCell(3, 4);
    key(&mainWindow(), Qt::Key_Delete);
    wait(20);
    ASSERT_EQ(cell(3, 4), "");
    const std::string snare7 = cell(1, 2);
    ASSERT_EQ(snare7[11], '7');

    // Four edits were made, so four undos take them back newest first: the Delete, the click at
    // (3,4), the typed level, then the click at (1,2).
    undo();
    EXPECT_EQ(cell(3, 4), kitName("Snare")) << "Delete undone";
    undo();
    EXPECT_EQ(cell(3, 4), "") << "the click undone";
    undo();
    EXPECT_EQ(cell(1, 2), kitName("Snare")) << "the level undone";
    undo();
    EXPECT_EQ(cell(1, 2), "");
    redo();
    EXPECT_EQ(cell(1, 2), kitName("Snare"));
    // Ctrl+Y is a second redo shortcut, which is why the Redo action carries two shortcuts.
    key(&mainWindow(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(cell(1, 2), snare7) << "Ctrl+Y redoes too";

    chooseMenu("Edit", "Clear Pattern");
    EXPECT_EQ(cell(1, 2), "");
    chooseMenu("Edit", "Undo");
    EXPECT_EQ(cell(1, 2), snare7) << "the menu's Undo brings the cleared grid back";
}

TEST_F(Undo, AKnobDragLengthAndLoadAreOneStepEach)
{
    const double tempo = s->Delay.Value();
    drag(part(mainWindow(), "Delay"), {22, 30}, {0, -40});
    ASSERT_NE(s->Delay.Value(), tempo);
    undo();
    EXPECT_EQ(s->Delay.Value(), tempo) << "the whole drag is one step";
    // Undoing the drag also restores the step length, which is twice the whole tempo: for example,
    // a tempo of 120 gives a StepInterval of 240.
    EXPECT_EQ(s->StepInterval, 2 * static_cast<int>(tempo));

    chooseCombo(part<QComboBox>(mainWindow(), "TimeBar"), "8  | 4");
    click(button("BitBtn13"));
    // The "8  | 4" length applied by BitBtn13 gives 10 rows; undo returns the start-up grid of 18
    // rows, with "16" in its header cell.
    ASSERT_EQ(s->StringGrid1.rowCount(), 10);
    undo();
    EXPECT_EQ(s->StringGrid1.rowCount(), 18);
    EXPECT_EQ(cell(2, 0), "16");

    savePattern("Stored", "Kick");
    chooseMenu("Edit", "Clear Pattern");
    pickInstrument("Ride");
    clickCell(4, 5);
    click(playList(), listItemPoint(playList(), "Stored"));
    ASSERT_EQ(cell(1, 2), kitName("Kick"));
    ASSERT_EQ(cell(4, 5), "") << "the load replaced the grid";
    // The file is read before the undo, so the test can show that undo changes only the grid and
    // never the saved pattern.
    const std::string file = folder.read("Stored.pat");
    undo();
    EXPECT_EQ(cell(4, 5), kitName("Ride")) << "the grid as it was before the load";
    EXPECT_EQ(folder.read("Stored.pat"), file) << "undo never touches a file";
}

TEST_F(Undo, PlayListChangesAreStepsToo)
{
    savePattern("Aa", "Kick");
    savePattern("Bb", "Clap");
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Aa", "Bb"}));
    doubleClick(library(), listItemPoint(library(), "Aa"));
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Aa", "Bb", "Aa"}));
    click(playList(), listItemPoint(playList(), "Bb"));
    // UpDown1Up moves the selected item, Bb, one place toward the top.
    click(part(mainWindow(), "UpDown1Up"));
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Bb", "Aa", "Aa"}));
    chooseMenu("Edit", "Clear List");
    ASSERT_TRUE(items(playList()).empty());

    undo();
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Bb", "Aa", "Aa"})) << "clear undone";
    undo();
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Aa", "Bb", "Aa"})) << "the move undone";
    undo();
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Aa", "Bb"})) << "the addition undone";

    chooseMenu("File", "New Song");
    EXPECT_TRUE(items(playList()).empty());
    undo();
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Aa", "Bb"})) << "New Song undone";
}

TEST_F(Undo, TheEditMenuOffersUndoAndRedoAfterASeparator)
{
    click(part<QLabel>(mainWindow(), "Edit"));
    // Clicking the Edit label opens a popup menu, which the test takes as the application's active
    // popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_TRUE(actions[actions.size() - 3]->isSeparator());
    EXPECT_EQ(actions[actions.size() - 2]->text(), "Undo");
    EXPECT_EQ(actions[actions.size() - 2]->shortcut().toString(), "Ctrl+Z");
    EXPECT_FALSE(actions[actions.size() - 2]->isEnabled()) << "nothing to undo yet";
    EXPECT_EQ(actions.back()->text(), "Redo");
    EXPECT_EQ(actions.back()->shortcuts().size(), 2);
    // Escape closes the popup so that it does not stay open after the test.
    key(menu, Qt::Key_Escape);
}

// The tempo readout follows the knob one mouse movement behind, so right
// after a drag it and the knob differ.  A song's playback sets the knob to
// each pattern's tempo; undo then brings back the tempo the step had, knob,
// readout and step length alike, and the next save stores what a save at
// that step stored.
TEST_F(Undo, AfterASongHasPlayedUndoBringsBackTheStepsOwnTempo)
{
    chooseLength("4  | 4");
    QWidget* knob = part(mainWindow(), "Delay");
    drag(knob, {22, 30}, {0, 30});
    savePattern("Slow", "Kick");
    drag(knob, {22, 30}, {0, -40});
    savePattern("Mine", "Snare");
    struct Tempo {
        double knob;
        std::string readout;
        int stepDelay;
        int stepInterval;
        bool operator==(const Tempo&) const = default;
    };
    // A Tempo holds the knob value, the Label6 readout and both step timings, and its defaulted ==
    // compares all four at once.
    auto tempo = [&] { return Tempo{s->Delay.Value(), s->Label6.caption(), s->StepDelay, s->StepInterval}; };
    const Tempo atTheStep = tempo();
    const std::string saved = folder.read("Mine.pat");
    ASSERT_NE(atTheStep.stepDelay, std::lround(atTheStep.knob)) << "the drag left the readout behind the knob";

    // The play list plays Slow, then Mine: the knob ends on Mine's stored
    // tempo, a whole number.
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Slow", "Mine"}));
    // BitBtn7 plays the play list; BitBtn3 is enabled again once playback ends, which can take up
    // to ten seconds.
    click(button("BitBtn7"));
    ASSERT_TRUE(waitFor([&] { return s->BitBtn3.enabled(); }, 10000));
    ASSERT_NE(tempo(), atTheStep);

    // Back over the play, which loaded the patterns into the grid.
    chooseMenu("Edit", "Undo");
    const Tempo back = tempo();
    // The fields are checked one by one so that a failure names the part that did not come back.
    EXPECT_EQ(back.knob, atTheStep.knob);
    EXPECT_EQ(back.readout, atTheStep.readout);
    EXPECT_EQ(back.stepDelay, atTheStep.stepDelay);
    EXPECT_EQ(back.stepInterval, atTheStep.stepInterval);
    click(button("BitBtn11"));
    EXPECT_EQ(folder.read("Mine.pat"), saved) << "the save stores the step's tempo";
}

} // namespace
} // namespace dt
