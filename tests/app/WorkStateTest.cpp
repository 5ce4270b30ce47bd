/*
 * Tests that a captured WorkState (pattern grid, play list, tempo and sample slots) survives three
 * trips: applyWorkState back onto the forms, toLines and fromLines as text, and a file written
 * with writeLinesAtomic. Each test builds state through the fixture's helpers and the forms' own
 * handlers, captures it, disturbs it, and compares captures. Damaged text must be refused with a
 * message naming its line. A sound file that is gone must raise an error naming it, while the
 * pattern and the other slots are still put back.
 */
#include "WorkFixture.h"

#include "common/Files.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

class WorkStateTest : public test::WorkFixture { };

TEST_F(WorkStateTest, PutsBackGridPlayListAndSlotsExactly)
{
    makePattern("groove");
    // Texts lines cannot hold, and a hidden row a longer length brings back.
    s->StringGrid1.setCell(3, 4, "back\\slash\r\nbreak");
    // The name box gets a different text from cell (0, 0), so the state has to keep both apart.
    s->Edit2.setText("box and cell differ");
    s->StringGrid1.setCell(0, 0, "groove");
    makePlayList(5);
    tuneSlot(2);
    // Shortening the pattern to 16 rows hides row 65 and its text, which the captured state must
    // still hold.
    s->TimeBar.setText("16 | 4");
    s->TimeBarChange();
    s->BitBtn13Click();
    const WorkState made = capture();
    // sampleSlots is indexed one below the slot number: slot(2) is compared with sampleSlots[1]
    // further down.
    ASSERT_EQ(made.sampleSlots.size(), 32u);
    EXPECT_EQ(made.sampleSlots[1].pitchCents, 200);

    // Every part is disturbed here, including a different sound opened into slot 2, so that the
    // comparison after applyWorkState proves something was put back.
    s->New_SongClick();
    s->BitBtn7Click();
    s->Delay.SetValue(60);
    program.forms.MainForm->ActiveSample = 2;
    dialogs.openAnswers.push_back(writeTone(folder, "other.wav", 11025));
    program.forms.MainForm->FileOpenClick();
    ASSERT_NE(capture(), made);

    applyWorkState(program.forms, made);
    EXPECT_EQ(capture(), made);
    EXPECT_EQ(s->Label6.caption(), "99"); // 7200 / 73
    EXPECT_EQ(s->StepInterval, 146);
    EXPECT_EQ(slot(2).Frequency(), made.sampleSlots[1].frequency);
    EXPECT_EQ(program.forms.Samples->SampleButtons[1].caption(), "tone2");
    // The hidden rows come back with the length.
    s->TimeBar.setText("64 | 16");
    s->TimeBarChange();
    s->BitBtn13Click();
    EXPECT_EQ(s->StringGrid1.cell(6, 65), patternGridText(made.work.pattern, 6, 65));
    EXPECT_FALSE(s->StringGrid1.cell(6, 65).empty());
}

TEST_F(WorkStateTest, TextReadsBackTheSameState)
{
    // The backslash and line break in the name exercise the escaping in the text form; 200
    // play-list entries exercise a long list.
    makePattern("na\\me\nwith breaks");
    makePlayList(200);
    tuneSlot(5);
    const WorkState made = capture();
    const std::vector<std::string> lines = toLines(made);
    // The first line names the format and its number.
    EXPECT_EQ(lines.front(), "Drumtide work state 1");
    EXPECT_EQ(fromLines(lines), made);
    // Through a file, as CR LF lines.
    writeLinesAtomic(folder.file("state.txt"), lines);
    EXPECT_EQ(fromLines(readLines(folder.file("state.txt"))), made);
}

TEST_F(WorkStateTest, DamagedTextIsRefusedNamingTheLine)
{
    s->SongList.assignItems({"a"});
    const std::vector<std::string> good = toLines(capture());
    // rows, cells, 19 rows of 7 cells, name, tempo, loops, playlist, one entry, slots...
    const size_t cells = 3;
    const size_t name = cells + 19 * 7;
    const size_t entry = name + 4;
    const size_t firstSlot = entry + 2;
    const struct {
        const char* what;
        size_t line;
        std::string text; // "" removes the line
        std::string message;
    } cases[] = {
        {"another format", 0, "Drumtide work state 2", "line 1: this is not \"Drumtide work state 1\""},
        {"a row count", 1, "rows many", "line 2: \"many\" is not a row count"},
        {"too many rows", 1, "rows 68", "line 2: \"68\" is not a row count"},
        {"a missing key", 1, "19", "line 2: expected \"rows ...\""},
        {"an unknown escape", cells + 1, "a\\tb", "line 5: an unknown escape in \"a\\tb\""},
        {"a tempo", name + 1, "tempo fast", "\"fast\" is not a tempo"},
        {"a play-list entry", entry, "a", "must start with \"[ ] \" or \"[x] \""},
        {"slot settings", firstSlot + 1, "44100 0 0 0", "a slot's settings are five numbers"},
        {"slot settings with text after", firstSlot + 1, "44100 0 0 0 0 x", "a slot's settings are five numbers"},
        {"the end line", good.size() - 1, "", "the text ends where the end line should be"},
        {"text after the end", good.size(), "more", "text follows the end line"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = good;
        // A line equal to the size appends text, an empty text removes the line, and any other
        // text replaces it.
        if (c.line == lines.size())
            lines.push_back(c.text);
        else if (c.text.empty())
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(c.line));
        else
            lines[c.line] = c.text;
        try {
            fromLines(lines);
            ADD_FAILURE() << c.what << " was read";
        } catch (const EWorkStateError& error) {
            const std::string message = error.what();
            // rfind with position 0 only matches at the start, so this checks the message begins
            // with the prefix.
            EXPECT_EQ(message.rfind("The work state is damaged at line ", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
    // Text with no lines at all is refused too.
    EXPECT_THROW(fromLines({}), EWorkStateError);
}

TEST_F(WorkStateTest, ASoundThatIsGoneFailsOnlyItsSlot)
{
    makePattern("kept");
    tuneSlot(3);
    tuneSlot(4);
    WorkState made = capture();
    // sampleSlots[2] is slot 3; only that slot names a file that does not exist.
    made.sampleSlots[2].fileName = folder.file("gone.wav");
    // The pattern and slot 4's pan are changed so that a successful restore of them is visible
    // after the failure.
    s->BitBtn7Click();
    slot(4).SetPan(1000);
    try {
        applyWorkState(program.forms, made);
        ADD_FAILURE() << "a missing sound was opened";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("gone.wav"), std::string::npos) << error.what();
    }
    const WorkState now = capture();
    EXPECT_EQ(now.work.pattern, made.work.pattern);
    EXPECT_EQ(now.work.nameBox, "kept");
    // Slot 4 comes after the failing slot 3 and is still put back, so one missing sound does not
    // stop the later slots.
    EXPECT_EQ(now.sampleSlots[3], made.sampleSlots[3]);
}

} // namespace
} // namespace dt
