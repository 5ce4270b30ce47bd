/*
 * Drives the sequencer window's grid editing through its handlers and checks the resulting cell
 * texts, cursor, options window, pan knob and kit list. The fixture picks an instrument in the
 * combo box, then places the grid cursor and fires the mouse-up handler through the guard, so a
 * click needs both calls in that order. Kit cell texts carry their level digit at index 11, which
 * withLevel overwrites. A derived fixture adds an offline sound rig, so whether a preview was
 * heard can be checked in the pulled frames.
 */
#include "ProgramTest.h"

#include "app/Options.h"
#include "app/Program.h"
#include "common/HandlerGuard.h"
#include "kits/KitList.h"
#include "sequencer/Sequencer.h"
#include "tests/sound/SoundRig.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

using test::kitName;
using Button = TSequence::MouseButton;

class GridEditing : public test::ProgramTest {
protected:
    // The combo box text is what later clicks and key presses write into a cell.
    void pick(const std::string& instrument) { s->ComboBox1.setText(instrument); }
    // As the grid's view does: the handler runs through the guard.
    void clickCell(int column, int row, Button button = Button::Left)
    {
        // The cursor must be placed first, because the mouse-up handler is given only the button
        // and acts on the current cell.
        s->StringGrid1.setCurrent(column, row);
        guarded(dialogs, [&] { s->StringGrid1MouseUp(button); });
    }
    std::string cell(int column, int row) { return s->StringGrid1.cell(column, row); }
};

// Copies the kit text and overwrites its level character; for example, withLevel("Kick", '5') is
// the Kick text with '5' at index 11.
std::string withLevel(const std::string& bare, char level)
{
    std::string name = kitName(bare);
    name[11] = level;
    return name;
}

TEST_F(GridEditing, LeftClicksWriteTheInstrumentThenClearIt)
{
    pick(kitName("Kick"));
    clickCell(1, 2);
    EXPECT_EQ(cell(1, 2), kitName("Kick"));
    clickCell(1, 2);
    EXPECT_EQ(cell(1, 2), "");
    // A cell with a level differs from the instrument: reset, then cleared.
    s->StringGrid1.setCell(2, 3, withLevel("Kick", '5'));
    clickCell(2, 3);
    EXPECT_EQ(cell(2, 3), kitName("Kick"));
    clickCell(2, 3);
    EXPECT_EQ(cell(2, 3), "");
    // Errors raised inside the guarded handler end up in dialogs.errors, and none are expected
    // here.
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(GridEditing, RightClicksCycleTheLevel)
{
    s->StringGrid1.setCell(1, 2, kitName("Kick"));
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        clickCell(1, 2, Button::Right);
        // Starting from the bare kit text, which reads as level 1, each right click raises the
        // digit by one, giving 2, 3, 4, 5, 6.
        seen += cell(1, 2)[11];
    }
    EXPECT_EQ(seen, "23456");
    s->StringGrid1.setCell(1, 3, withLevel("Kick", '9'));
    clickCell(1, 3, Button::Right);
    // Level 9 wraps round to 1 instead of going past the last digit.
    EXPECT_EQ(cell(1, 3), withLevel("Kick", '1'));
    // An empty cell and a sample name carry no level, so a right click leaves each of them as it
    // was.
    for (const std::string text : {"", "Sample4"}) {
        s->StringGrid1.setCell(1, 4, text);
        clickCell(1, 4, Button::Right);
        EXPECT_EQ(cell(1, 4), text);
    }
}

TEST_F(GridEditing, LevelDigitsWithACellJumpFillTheBeats)
{
    pick(kitName("Snare"));
    program.forms.Form2->SpinEdit1.setText("4");
    // OK in the options window copies the typed jump into CellJump.
    program.forms.Form2->Button1Click();
    ASSERT_EQ(s->CellJump, 4);
    s->StringGrid1.setCurrent(1, 2);
    for (int i = 0; i < 4; ++i)
        s->FormKeyPress('3');
    for (int step = 1; step <= 16; ++step) {
        const bool beat = step == 1 || step == 5 || step == 9 || step == 13;
        EXPECT_EQ(cell(1, step + 1), beat ? withLevel("Snare", '3') : "") << step;
    }
    // The last jump would leave the grid: the cursor stays on step 13.
    EXPECT_EQ(s->StringGrid1.row(), 14);
}

TEST_F(GridEditing, ZeroAndOtherKeysDoNothing)
{
    pick(kitName("Snare"));
    s->StringGrid1.setCurrent(1, 2);
    // '0' is not a level and the others are not digits, so no cell is written and the cursor does
    // not move.
    for (char key : {'0', 'a', ' ', '-'})
        s->FormKeyPress(key);
    EXPECT_EQ(cell(1, 2), "");
    EXPECT_EQ(s->StringGrid1.row(), 2);
}

TEST_F(GridEditing, DigitsOnSamplesInsertWithoutLevelOrJump)
{
    pick("Sample4");
    s->CellJump = 2;
    s->StringGrid1.setCurrent(3, 5);
    // A sample slot has no level, so the digit writes just the slot name and the jump of 2 is not
    // applied.
    s->FormKeyPress('7');
    EXPECT_EQ(cell(3, 5), "Sample4");
    EXPECT_EQ(s->StringGrid1.row(), 5);
}

TEST_F(GridEditing, DeleteEmptiesExactlyTheSelection)
{
    for (int column = 1; column <= 6; ++column)
        for (int row = 2; row <= 17; ++row)
            s->StringGrid1.setCell(column, row, "Sample1");
    // The selection covers columns 2 to 4 and rows 4 to 7, which is 3 × 4 = 12 cells.
    s->StringGrid1.setSelection({2, 4, 4, 7});
    // The handler returns whether it handled the key: code 65 is not handled and changes nothing,
    // while code 46 empties the selection.
    EXPECT_FALSE(s->StringGrid1KeyDown(65));
    EXPECT_TRUE(s->StringGrid1KeyDown(46));
    int emptied = 0;
    for (int column = 1; column <= 6; ++column) {
        for (int row = 2; row <= 17; ++row) {
            const bool inside = column >= 2 && column <= 4 && row >= 4 && row <= 7;
            EXPECT_EQ(cell(column, row).empty(), inside) << column << "," << row;
            emptied += cell(column, row).empty();
        }
    }
    EXPECT_EQ(emptied, 12);
}

// The kit's sounds play through an offline mixer, so what a click previews
// is heard in the pulled output.
class GridEditingHeard : public GridEditing {
protected:
    test::OfflineSound sound;

    // Pulls well past the mixer's latency and the kit sound's 64 frames.
    bool heardSince(uint64_t from)
    {
        sound.pullUntil(from + sound.latency() + 4096);
        // A negative onset means no sound began at or after that frame.
        return sound.onset(from) >= 0;
    }
};

TEST_F(GridEditingHeard, InsertInstrumentTogglesWithoutPreview)
{
    pick(kitName("Clap"));
    s->StringGrid1.setCurrent(6, 10);
    sound.now();
    uint64_t from = sound.frames();
    // The menu's insert toggles the cell the way a left click does, but unlike a click it plays
    // nothing.
    s->Insertinstrument1Click();
    EXPECT_EQ(cell(6, 10), kitName("Clap"));
    EXPECT_FALSE(heardSince(from)) << "inserting previewed the instrument";
    sound.now();
    from = sound.frames();
    s->Insertinstrument1Click();
    EXPECT_EQ(cell(6, 10), "");
    EXPECT_FALSE(heardSince(from));

    // A left click on a cell does preview it: the rig hears the kit.
    sound.now();
    from = sound.frames();
    clickCell(6, 10);
    EXPECT_EQ(cell(6, 10), kitName("Clap"));
    EXPECT_TRUE(heardSince(from)) << "a click's preview was not heard";
}

TEST_F(GridEditing, OptionsWindowRefusesNegativeJumps)
{
    TForm2& options = *program.forms.Form2;
    // The menu item opens the options window, and each OK below closes it again.
    s->CellJump1Click();
    EXPECT_TRUE(options.window.visible());
    // A negative jump is refused as 0 and the box is reset to "0"; text that is not a number also
    // gives 0, but it stays in the box as typed.
    const struct {
        const char* typed;
        int jump;
        const char* shown;
    } cases[] = {
        {"-5", 0, "0"},
        {"3", 3, "3"},
        {"abc", 0, "abc"},
        {"0", 0, "0"},
    };
    for (const auto& c : cases) {
        options.SpinEdit1.setText(c.typed);
        options.Button1Click();
        EXPECT_EQ(s->CellJump, c.jump) << c.typed;
        EXPECT_EQ(options.SpinEdit1.text(), c.shown) << c.typed;
        EXPECT_FALSE(options.window.visible());
    }
}

TEST_F(GridEditing, ThePanKnobPansTheCurrentKitInstrument)
{
    pick(kitName("Snare"));
    s->Panning.SetValue(-1234.5);
    s->PanningMouseMove();
    // The knob value -1234.5 is stored on the instrument as the whole number -1234.
    EXPECT_EQ(s->DXWaveList1.Items().Find(kitName("Snare")).Pan(), -1234);
    pick("Sample4");
    s->PanningMouseMove();
    EXPECT_TRUE(dialogs.messages.empty()) << "a mouse passing over the knob opens no box";
    // For a sample, only a press on the knob shows the one message box that explains where sample
    // panning is set; the box takes the release, so no drag follows.
    s->Panning.MouseDown(TBJKnob::Button::Left, 10);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Sample Panning");
    EXPECT_EQ(dialogs.messages[0].text,
              "Use the sample importer (Edit/Sample#) to change your imported samples panning");
    EXPECT_FALSE(s->Panning.Dragging()) << "the box took the release: the press is over";
    // With no instrument picked, neither a press nor a move shows a message, so the count stays at
    // one.
    pick("");
    s->Panning.MouseDown(TBJKnob::Button::Left, 10);
    s->PanningMouseMove();
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(GridEditing, PickingAKitLabelMakesItCurrentAndShowsItsPan)
{
    TKit_List& list = *program.forms.Kit_List;
    ASSERT_EQ(list.Labels.size(), 16u);
    EXPECT_EQ(TKit_List::LabelTop(15), 244);
    s->DXWaveList1.Items().Find(kitName("Snare")).SetPan(700);
    // Selecting a label makes its instrument current in the combo box and moves the pan knob to
    // that instrument's stored pan.
    list.SelectInstrument(2);
    EXPECT_EQ(s->ComboBox1.text(), kitName("Snare"));
    EXPECT_EQ(s->Panning.Value(), 700);
    EXPECT_EQ(list.Labels[2]->color(), TKit_List::Red);
    // Selecting the same label again keeps it red; selecting another returns the old label to
    // color -1 and marks the new one red.
    list.SelectInstrument(2);
    EXPECT_EQ(list.Labels[2]->color(), TKit_List::Red);
    list.SelectInstrument(0);
    EXPECT_EQ(list.Labels[2]->color(), -1);
    EXPECT_EQ(list.Labels[0]->color(), TKit_List::Red);
}

TEST_F(GridEditing, TheKitListSlidesWithinItsBandAndSnaps)
{
    TKit_List& list = *program.forms.Kit_List;
    const int mainLeft = s->window.left();
    const int top = list.window.top();
    using B = TKit_List::MouseButton;

    // Far left: it stops following outside the band, then snaps to +427.
    // The mouse moves left 10 px a step (in screen terms); events carry
    // window-relative positions.  Vertical movement never moves it.
    int screenX = list.window.left() + 50;
    // Events carry positions relative to the list window, so each move subtracts the window's
    // current left edge from the tracked screen x.
    list.Image1MouseDown(B::Left, 50, 100);
    for (int i = 0; i < 30; ++i) {
        screenX -= 10;
        list.Image1MouseMove(screenX - list.window.left(), 100 + 7 * i);
    }
    EXPECT_EQ(list.window.left(), mainLeft + 408);
    EXPECT_EQ(list.window.top(), top);
    list.Image1MouseUp(B::Left);
    EXPECT_EQ(list.window.left(), mainLeft + 427);

    // Right past the band: back to +508 on release.
    list.Image1MouseDown(B::Left, 50, 100);
    // After the snap to +427, a move from x 50 to x 150 is 100 px to the right, giving +527, which
    // is past the band; release snaps the window back to +508.
    list.Image1MouseMove(150, 100);
    EXPECT_EQ(list.window.left(), mainLeft + 527);
    list.Image1MouseUp(B::Left);
    EXPECT_EQ(list.window.left(), mainLeft + 508);
    EXPECT_FALSE(list.Dragging());
}

} // namespace
} // namespace dt
