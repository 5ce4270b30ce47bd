/*
 * Tests pattern editing the way a person does it: clicks, keys and right clicks on the grid,
 * length changes, the cell jump option, the tempo and pan knobs, and the playback of cells that
 * cannot be played. withLevel builds the text a cell holds once its level character is changed.
 * playOnce plays the pattern to its end and leaves what was heard in heard. openIntoSlot loads a
 * file into an extra sample slot through the drawer and the sample editor. Every test checks the
 * grid text, the sounds heard or the messages shown.
 */
#include "Journey.h"

#include "app/Options.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditorView.h"
#include "ui/OptionsView.h"
#include "ui/PatternGridView.h"
#include "ui/SequenceView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cmath>

namespace dt {
namespace {

using test::kitName;

std::string withLevel(const std::string& bare, char level)
{
    std::string text = kitName(bare);
    // Index 11 of the instrument's text is the level character, which right clicks and typed
    // digits change.
    text[11] = level;
    return text;
}

class PatternJourney : public test::Journey {
protected:
    // Presses "Play pattern" and waits until the pattern has played out.
    void playOnce()
    {
        click(button("BitBtn3"));
        // Play pattern is disabled while playing and enabled again at the end, with a 10 s limit.
        ASSERT_FALSE(s->BitBtn3.enabled());
        ASSERT_TRUE(waitFor([&] { return s->BitBtn3.enabled(); }, 10000));
        // A short wait before the caller reads what was heard.
        wait(100);
    }

    // Opens a file (as the open dialog answers) into a slot, through the
    // extra samples drawer and the sample editor's File menu.
    void openIntoSlot(int slot, const std::string& path)
    {
        auto& drawer = view<ExtraSamplesView>();
        auto buttons = drawer.findChildren<QPushButton*>();
        // Slots are numbered from 1 and the buttons from 0; a failed assert here returns only from
        // this helper.
        ASSERT_GE(buttons.size(), slot);
        click(buttons[slot - 1]);
        auto& editor = view<SampleEditorView>();
        ASSERT_TRUE(waitFor([&] { return editor.isVisible(); }));
        // The path is queued before the menu, so the editor's open dialog takes it.
        dialogs.openAnswers.push_back(path);
        chooseMenuBar(editor, "File", "Open");
    }
};

TEST_F(PatternJourney, APatternMadeByClicksPlaysWhatWasClicked)
{
    chooseLength("4  | 4");
    pickInstrument("Snare");
    clickCell(1, 2);
    wait(50);
    pickInstrument("Kick");
    clickCell(2, 4);
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Snare"));
    EXPECT_EQ(s->StringGrid1.cell(2, 4), kitName("Kick"));
    wait(100);
    // Each click previews its instrument, so two sounds are heard before any playback.
    EXPECT_EQ(heardInstruments(), (std::vector<std::string>{"Snare", "Kick"})) << "each click previews its sound";

    heard.clear();
    playOnce();
    EXPECT_EQ(heardInstruments(), (std::vector<std::string>{"Snare", "Kick"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(PatternJourney, TheGridsKeysAndRightClickEditTheCellUnderTheCursor)
{
    pickInstrument("Clap");
    clickCell(3, 5);
    PatternGridView& grid = *windows->main().grid();
    clickCell(3, 5, Qt::RightButton);
    // A right click sets the level to 2.
    EXPECT_EQ(s->StringGrid1.cell(3, 5), withLevel("Clap", '2'));
    type(&mainWindow(), "7");
    EXPECT_EQ(s->StringGrid1.cell(3, 5), withLevel("Clap", '7'));
    key(&mainWindow(), Qt::Key_Down);
    key(&mainWindow(), Qt::Key_Right);
    EXPECT_EQ(s->StringGrid1.col(), 4);
    // Down then Right from (3, 5) puts the cursor on column 4, row 6.
    EXPECT_EQ(s->StringGrid1.row(), 6);
    type(&mainWindow(), "3");
    EXPECT_EQ(s->StringGrid1.cell(4, 6), withLevel("Clap", '3'));
    click(grid.viewport(), grid.cellRect(3, 5).center());
    EXPECT_EQ(s->StringGrid1.cell(3, 5), kitName("Clap")) << "a click puts the plain instrument back";
    click(grid.viewport(), grid.cellRect(3, 5).center());
    EXPECT_EQ(s->StringGrid1.cell(3, 5), "") << "a click on the current instrument takes it away";
    key(&mainWindow(), Qt::Key_Left);
    key(&mainWindow(), Qt::Key_Down);
    key(&mainWindow(), Qt::Key_Delete);
    // Only the current cell is emptied; the level-3 Clap at (4, 6) stays.
    EXPECT_EQ(s->StringGrid1.cell(4, 6), withLevel("Clap", '3')) << "Delete empties the current cell only";
    EXPECT_EQ(s->StringGrid1.cell(3, 6), "");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(PatternJourney, AShorterPatternKeepsTheCursorOnItsRows)
{
    pickInstrument("Snare");
    // Row 17 lies past a 4-step pattern, so shrinking the length hides this cell.
    clickCell(1, 17);
    ASSERT_EQ(s->StringGrid1.cell(1, 17), kitName("Snare"));
    chooseLength("4  | 4");
    // After shrinking, both the cursor and the selection must lie inside the remaining rows.
    EXPECT_LT(s->StringGrid1.row(), s->StringGrid1.rowCount());
    EXPECT_LT(s->StringGrid1.selection().bottom, s->StringGrid1.rowCount());
    type(&mainWindow(), "5");
    key(&mainWindow(), Qt::Key_Delete);
    chooseMenu("Edit", "Insert instrument");
    // The typed level, Delete and Insert instrument must act on visible rows only, so the hidden
    // Snare survives.
    EXPECT_EQ(s->StringGrid1.cell(1, 17), kitName("Snare")) << "a hidden cell was changed";
}

TEST_F(PatternJourney, ACellJumpPastTheVisibleRowsScrollsTheCursorIntoView)
{
    chooseLength("64 | 16");
    chooseMenu("Setup", "Cell Jump");
    auto& options = view<OptionsView>();
    ASSERT_TRUE(waitFor([&] { return options.isVisible(); }));
    // findChild takes the first line edit and the first button under the options view.
    typeOver(options.findChild<QLineEdit*>(), "8");
    click(options.findChild<QPushButton*>());
    EXPECT_EQ(s->CellJump, 8);

    pickInstrument("Kick");
    clickCell(1, 2);
    PatternGridView& grid = *windows->main().grid();
    for (int press = 0; press < 5; ++press)
        type(&mainWindow(), "4");
    // Each typed level moves the cursor down by 8 rows: 2, 10, 18, 26, 34, 42, so the fifth digit
    // is written at row 34 and leaves the cursor at 42.
    EXPECT_EQ(s->StringGrid1.row(), 42);
    EXPECT_EQ(s->StringGrid1.cell(1, 34), withLevel("Kick", '4'));
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.cellRect(1, s->StringGrid1.row()))) << "the cursor is off screen";
}

TEST_F(PatternJourney, PlayingLeavesNoFocusRingOnTheRepeatButton)
{
    chooseLength("4  | 4");
    click(button("BitBtn3"));
    // Starting playback must not leave keyboard focus on the repeat button.
    EXPECT_FALSE(button("BitBtn5")->hasFocus());
    click(button("BitBtn4"));
    EXPECT_TRUE(s->BitBtn3.enabled());
}

TEST_F(PatternJourney, TheTempoKnobDraggedUpShortensTheSteps)
{
    QWidget* knob = part(mainWindow(), "Delay");
    const QString before = QString::fromLatin1(s->Label6.caption().c_str());
    const int interval = s->StepInterval;
    // Dragging 20 pixels upward from (22, 30) turns the knob up.
    drag(knob, {22, 30}, {0, -20});
    EXPECT_LT(s->StepInterval, interval);
    // Label6 shows beats a minute, which rise as the step interval falls.
    EXPECT_GT(QString::fromLatin1(s->Label6.caption().c_str()).toInt(), before.toInt()) << "more beats a minute";
}

// With a sample slot current, the pan knob says where a sample's pan is set
// when it is pressed, never to a mouse that passes over it.
TEST_F(PatternJourney, ThePanKnobSpeaksOfSamplesOnlyWhenPressed)
{
    click(part(view<ExtraSamplesView>(), "Sample4"));
    ASSERT_TRUE(waitFor([&] { return view<SampleEditorView>().isVisible(); }));
    clickButtonText(view<SampleEditorView>(), "OK");
    // Accepting the editor for slot 4 makes Sample4 the current instrument.
    ASSERT_EQ(s->ComboBox1.text(), "Sample4");
    QWidget* knob = part(mainWindow(), "Panning");
    for (const QPoint at : {QPoint(4, 14), QPoint(10, 12), QPoint(14, 14), QPoint(20, 16), QPoint(25, 14)})
        moveTo(knob, at);
    wait(20);
    EXPECT_TRUE(dialogs.messages.empty()) << "a box opened under a passing mouse";

    const double pan = s->Panning.Value();
    press(knob);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Use the sample importer (Edit/Sample#) to change your imported samples panning");
    EXPECT_EQ(dialogs.messages[0].caption, "Sample Panning");
    release(knob);
    for (const QPoint at : {QPoint(14, 4), QPoint(14, 25)})
        moveTo(knob, at);
    wait(20);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // Moving after release neither opens another box nor changes the pan.
    EXPECT_EQ(s->Panning.Value(), pan) << "the knob turned";
}

// Cells that cannot be played stay silent, each is said once, and the
// rest of the row plays on: here a sample slot whose file has gone (said
// when the pattern loads, and the slot, left without a sound, said at its
// first step) and a level that is not a digit in a damaged pattern file
// (said at its first step, not at every pass).
TEST_F(PatternJourney, UnplayableCellsAreSaidOnceAndPlaybackGoesOn)
{
    folder.write("tone.wav", test::blankWav());
    openIntoSlot(3, folder.file("tone.wav"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    clickButtonText(view<SampleEditorView>(), "OK");
    EXPECT_EQ(s->ComboBox1.text(), "Sample3");
    chooseLength("4  | 4");
    // Slot 3 is current here, so this cell holds the sample.
    clickCell(2, 3);
    pickInstrument("Snare");
    clickCell(1, 2);
    pickInstrument("Clap");
    clickCell(3, 4);
    saveAs("Damaged");
    ASSERT_TRUE(folder.exists("Damaged.pat"));

    // The file names a sample that has gone, and its Clap level becomes a
    // letter.
    std::string file = folder.read("Damaged.pat");
    const size_t tone = file.find(folder.file("tone.wav"));
    ASSERT_NE(tone, std::string::npos);
    // The saved path of tone.wav is replaced with one to a file that does not exist.
    file.replace(tone, folder.file("tone.wav").size(), folder.file("gone.wav"));
    const std::string clap = kitName("Clap");
    const size_t at = file.find(clap);
    ASSERT_NE(at, std::string::npos);
    // The Clap's level character becomes a letter.
    file[at + 11] = 'x';
    folder.write("Damaged.pat", file);
    auto* playList = part<QListWidget>(mainWindow(), "SongList");
    click(playList, listItemPoint(playList, "Damaged"));
    // Loading says the sample's file is gone.
    ASSERT_EQ(dialogs.errors, std::vector<std::string>{"Cannot open file " + folder.file("gone.wav")});

    // Repeat keeps the pattern looping, so three snares mean three passes.
    click(button("BitBtn5"));
    heard.clear();
    click(button("BitBtn3"));
    // Three passes of the pattern, each with the damaged row.
    auto snares = [&] {
        const auto names = heardInstruments();
        return std::count(names.begin(), names.end(), "Snare");
    };
    EXPECT_TRUE(waitFor([&] { return snares() >= 3; })) << "the rest of the pattern still played";
    EXPECT_TRUE(s->DXTimer2.Enabled()) << "playback went on";
    // Over all passes only two more errors appear: the empty slot and the bad level, one each.
    EXPECT_EQ(dialogs.errors,
              (std::vector<std::string>{"Cannot open file " + folder.file("gone.wav"), "WaveStream not set",
                                        "'x' is not a valid integer value"}))
        << "the slot left without a sound and the damaged level are each said once, not once a pass";
    click(button("BitBtn4"));
    EXPECT_FALSE(s->DXTimer2.Enabled());
    EXPECT_TRUE(s->BitBtn3.enabled());
}

} // namespace
} // namespace dt
