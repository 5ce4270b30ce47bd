/*
 * Tests the restore point, a copy of unsaved work in temp/restore-point.txt: a change sets it
 * pending, flush writes it, a save or a clean end removes it, and the next start in the folder
 * takes it back. NextStart stands for that next start, on the same working folder but with dialogs
 * of its own so its messages are checked apart. An unasked end writes at once and sends failures
 * to the error output; a damaged file is set aside and start-up goes on.
 */
#include "WorkFixture.h"

#include "app/RestorePoint.h"
#include "common/Files.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace dt {
namespace {

class RestorePointTest : public test::WorkFixture {
protected:
    RestorePoint& point() { return *program.restorePoint(); }
    bool written() const { return folder.exists("temp/restore-point.txt"); }

    // Another start of the program in the same folder.
    struct NextStart {
        test::ScriptedDialogs dialogs;
        // The dialogs member is declared first, so it is built before the program that holds it.
        Program program{dialogs, 1024, 768};
        explicit NextStart() { program.CreateForms(); }
        WorkState capture() const { return captureWorkState(program.forms); }
    };
};

TEST_F(RestorePointTest, NothingIsWrittenWithoutAChange)
{
    // Moving the grid's cursor changes no work.
    s->StringGrid1.setCurrent(3, 5);
    // flush does the waiting write at once, so the test need not wait for it.
    point().flush();
    EXPECT_FALSE(written());
    // A change taken back by hand leaves nothing to keep.
    s->Loop.setValue(5);
    // The loop goes back to its earlier value, so the work matches what was there and nothing is
    // written.
    s->Loop.setValue(1);
    point().flush();
    EXPECT_FALSE(written());
}

TEST_F(RestorePointTest, AChangeIsWrittenAndTheNextStartTakesItBack)
{
    EXPECT_FALSE(point().pending());
    makePattern("unsaved");
    EXPECT_TRUE(point().pending()) << "a change starts the wait for the write";
    makePlayList(12);
    tuneSlot(7);
    const WorkState made = capture();
    point().flush();
    ASSERT_TRUE(written());
    // The file's lines parse back into exactly the captured state.
    EXPECT_EQ(fromLines(readLines(folder.file("temp/restore-point.txt"))), made);

    NextStart next;
    EXPECT_TRUE(next.dialogs.messages.empty());
    EXPECT_TRUE(next.dialogs.errors.empty()) << next.dialogs.lastError();
    EXPECT_EQ(next.capture(), made);
    EXPECT_EQ(next.program.forms.Sequence->Edit2.text(), "unsaved");
    // SampleButtons counts from 0, so index 6 is slot 7, loaded from tone7.wav by tuneSlot.
    EXPECT_EQ(next.program.forms.Samples->SampleButtons[6].caption(), "tone7");
}

// Every way the sample editor tunes a slot is work to keep.
TEST_F(RestorePointTest, TuningASlotStartsTheWait)
{
    TMainForm& editor = *program.forms.MainForm;
    editor.ActiveSample = 4;
    // Slot 4 gets a sound first so that each tuning acts on a loaded slot.
    dialogs.openAnswers.push_back(writeTone(folder, "tone4.wav", 22050));
    editor.FileOpenClick();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    const struct {
        const char* name;
        std::function<void()> tune;
    } cases[] = {
        {"volume knob", [&] { editor.VolumeTrackBar.SetValue(-12), editor.VolumeTrackBarChange(); }},
        {"pan knob", [&] { editor.PanTrackBar.SetValue(20), editor.PanTrackBarChange(); }},
        {"pitch bar", [&] { editor.FrequencyTrackBar.setPosition(30000), editor.FrequencyTrackBarChange(); }},
        {"pitch arrow", [&] { editor.Image1Click(); }},
    };
    for (const auto& c : cases) {
        // Each case starts flushed and not pending, so pending afterwards comes from that tuning
        // alone.
        point().flush();
        ASSERT_FALSE(point().pending()) << c.name;
        c.tune();
        EXPECT_TRUE(point().pending()) << c.name;
        // The file still holds the state before the tuning, so the tuning waits rather than writes
        // at once.
        EXPECT_NE(fromLines(readLines(folder.file("temp/restore-point.txt"))), capture()) << c.name;
    }
}

TEST_F(RestorePointTest, ASaveClearsIt)
{
    const struct {
        const char* what;
        std::function<void()> save;
    } saves[] = {
        {"pattern save", [this] { s->BitBtn6Click(); }},
        {"song save",
         [this] {
             dialogs.saveAnswers.push_back(folder.file("song.sng"));
             s->BitBtn9Click();
         }},
    };
    for (const auto& c : saves) {
        s->Edit2.setText(std::string("work before a ") + c.what);
        point().flush();
        ASSERT_TRUE(written()) << c.what;
        c.save();
        // Lets any event queued by the save run before the file is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(written()) << c.what;
        point().flush();
        EXPECT_FALSE(written()) << c.what << ": the saved work needs no restore point";
    }
}

// The work a start took back is still unsaved: a crash or a logout before
// any change keeps it for the start after; a clean end leaves a fresh start.
TEST_F(RestorePointTest, TakenBackWorkStaysUntilACleanEnd)
{
    // Taken before any change, to compare with the start after the clean end.
    const WorkState fresh = capture();
    s->Edit2.setText("recovered");
    point().flush();
    {
        NextStart crashedAfterwards;
        EXPECT_EQ(crashedAfterwards.program.forms.Sequence->Edit2.text(), "recovered");
    }
    ASSERT_TRUE(written()) << "a start that then crashed must not lose the work it took back";
    {
        NextStart loggedOut;
        EXPECT_EQ(loggedOut.program.forms.Sequence->Edit2.text(), "recovered");
        // An unasked end followed by endCleanly stands for a logout; the take-back file must
        // survive it.
        loggedOut.program.endUnasked();
        loggedOut.program.restorePoint()->endCleanly();
    }
    ASSERT_TRUE(written()) << "a logout right after the take-back must not lose it";
    {
        NextStart closed;
        EXPECT_EQ(closed.program.forms.Sequence->Edit2.text(), "recovered");
        closed.program.restorePoint()->endCleanly();
    }
    EXPECT_FALSE(written()) << "a clean end leaves nothing";
    NextStart next;
    EXPECT_EQ(next.capture(), fresh);
}

TEST_F(RestorePointTest, ACleanEndRemovesItAndWritesNoMore)
{
    s->Edit2.setText("closing");
    point().flush();
    ASSERT_TRUE(written());
    // After a clean end, changes while the windows close no longer start a wait.
    point().endCleanly();
    EXPECT_FALSE(written());
    s->Edit2.setText("while the windows go");
    EXPECT_FALSE(point().pending());
}

// An end the person did not choose writes the work at once and keeps it
// through the end of the event loop; Panning.dat is written as at a close.
TEST_F(RestorePointTest, AnUnaskedEndKeepsTheWorkAndWritesTheSettings)
{
    s->Edit2.setText("unasked");
    // Removed so that its 19 lines afterwards must come from the unasked end.
    std::filesystem::remove(folder.file("Panning.dat"));
    program.endUnasked();
    point().endCleanly();
    ASSERT_TRUE(written());
    EXPECT_EQ(fromLines(readLines(folder.file("temp/restore-point.txt"))).work.nameBox, "unasked");
    EXPECT_EQ(readLines(folder.file("Panning.dat")).size(), 19u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.errors.empty());
}

// Nobody may be there to answer: failures go to the error output.
TEST_F(RestorePointTest, AnUnaskedEndSaysItsFailuresOnTheErrorOutput)
{
    // With temp gone the write fails, and the failure must go to stderr with the program's prefix,
    // not to a dialog.
    std::filesystem::remove_all(folder.file("temp"));
    s->Edit2.setText("nowhere to go");
    testing::internal::CaptureStderr();
    program.endUnasked();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(said.find("drumtide: The restore point could not be written"), std::string::npos) << said;
    EXPECT_EQ(readLines(folder.file("Panning.dat")).size(), 19u) << "the settings are written all the same";
}

TEST_F(RestorePointTest, ADamagedRestorePointIsSetAsideAndStartUpGoesOn)
{
    folder.write("temp/restore-point.txt", "Drumtide work state 1\r\nrows 18\r\ncells 19\r\n");
    NextStart next;
    EXPECT_TRUE(next.dialogs.errors.empty()) << next.dialogs.lastError();
    ASSERT_EQ(next.dialogs.messages.size(), 1u);
    const std::string& text = next.dialogs.messages[0].text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_NE(text.find("set aside as " + folder.file("temp/restore-point.damaged")), std::string::npos) << text;
    EXPECT_NE(text.find("damaged at line 4"), std::string::npos) << text;
    EXPECT_FALSE(written());
    EXPECT_TRUE(folder.exists("temp/restore-point.damaged"));
    // Start-up ran whole: the grid and the slots are a fresh start's.
    EXPECT_EQ(next.program.forms.Sequence->StringGrid1.cell(2, 0), "16");
    EXPECT_EQ(next.capture(), capture());
}

TEST_F(RestorePointTest, AFailedWriteIsShownOnceAndLaterWritesStillTried)
{
    // Two failing flushes show one error; once temp exists again the next flush writes.
    std::filesystem::remove_all(folder.file("temp"));
    s->Edit2.setText("nowhere to go");
    point().flush();
    s->Edit2.setText("still nowhere");
    point().flush();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("The restore point could not be written"), std::string::npos);
    std::filesystem::create_directory(folder.file("temp"));
    point().flush();
    EXPECT_TRUE(written());
}

} // namespace
} // namespace dt
