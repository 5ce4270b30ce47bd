/*
 * Drives the play-list side of the program through its list and button handlers, and checks the
 * song list, the 32 sample slots and the song file they write and read back. File choices reach
 * the handlers through queued answers on dialogs: a helper pushes the path first and then calls
 * the handler. With nothing queued, the last case expects nothing to change. A song file holds the
 * list items first, then one block per slot starting at a "<*samN" marker. The cases cover round
 * trips, blocks of mixed size, a missing sample and files that break part way through.
 */
#include "Expect.h"
#include "ProgramTest.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

// The helpers wrap each handler so a case reads as the user's steps. slot(i) counts from 1,
// matching the "<*sami" marker, while the sample buttons count from 0, so slot 2 shows on
// SampleButtons[1].
class PlayList : public test::ProgramTest {
protected:
    void songOf(std::vector<std::string> items) { s->SongList.assignItems(std::move(items)); }
    std::vector<std::string> song() { return s->SongList.items(); }
    TAudioFileStream& slot(int i) { return program.forms.slotBank->stream(i); }
    std::vector<std::string> saveSong(const std::string& file)
    {
        // The answer must be queued before the click, because the handler takes the path from the
        // queue when it asks where to save; the written file is then read back line by line.
        dialogs.saveAnswers.push_back(folder.file(file));
        s->BitBtn9Click();
        return readLines(folder.file(file));
    }
    void openSong(const std::string& file)
    {
        // Same order as for saving: the path is queued before the open handler asks for it.
        dialogs.openAnswers.push_back(folder.file(file));
        s->BitBtn8Click();
    }
    // As the button's view runs it: through the guard.
    bool openSongGuarded(const std::string& file)
    {
        // Gives true when the open finished with no reported error; as the missing-sample case
        // expects, a failure lands in dialogs.errors and gives false.
        return guarded(dialogs, [&] { openSong(file); });
    }
    std::string writeSound(const std::string& file, int frames)
    {
        TWave wave;
        // Mono, 16-bit, 44100 Hz, so each frame is two bytes, all set to 3 and frames alone picks
        // the length; the cases use 100, 300 and 400 so the files differ.
        wave.SetPCM(44100, 16, 1, std::vector<uint8_t>(2 * static_cast<size_t>(frames), 3));
        wave.SaveToFile(folder.file(file));
        return folder.file(file);
    }
};

TEST_F(PlayList, AddingAndTakingOff)
{
    s->MusicLib.assignItems({"<Blank>", "a", "b"});
    s->MusicLib.setItemIndex(1);
    // Double-clicking the library appends its selected item to the song. A second click on "a"
    // adds it again, so duplicates are allowed, while the click on "<Blank>" adds nothing.
    s->MusicLibDblClick();
    s->MusicLibDblClick();
    s->MusicLib.setItemIndex(0);
    s->MusicLibDblClick();
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "a"}));

    s->MusicLib.assignItems({"a", "b"});
    songOf({"a", "x", "<Blank>", "a"});
    s->SongList.setItemIndex(3);
    s->BitBtn2Click(); // in the library: only this line goes
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "x", "<Blank>"}));
    EXPECT_EQ(s->MusicLib.count(), 2);
    s->SongList.setItemIndex(2);
    s->BitBtn2Click(); // "<Blank>" stays
    EXPECT_EQ(song().size(), 3u);
    // Sorted from here on, so the item moved back into the library lands in order, with "x" after
    // "b".
    s->MusicLib.setSorted(true);
    s->SongList.setItemIndex(1);
    s->BitBtn2Click(); // not in the library: moves there
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "<Blank>"}));
    EXPECT_EQ(s->MusicLib.items(), (std::vector<std::string>{"a", "b", "x"}));
}

TEST_F(PlayList, MovingUpAndDownStopsAtTheEnds)
{
    songOf({"a", "b", "c"});
    // Before any item is selected, neither direction moves anything; true asks to move up and
    // false down, as the checks below show.
    s->UpDown1Click(true);
    s->UpDown1Click(false);
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "b", "c"}));
    s->SongList.setItemIndex(0);
    s->UpDown1Click(true);
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "b", "c"}));
    // Moving down swaps with the next item, and the selection follows from index 0 to 1.
    s->UpDown1Click(false);
    EXPECT_EQ(song(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(s->SongList.itemIndex(), 1);
    s->SongList.setItemIndex(2);
    // The last item cannot move further down.
    s->UpDown1Click(false);
    EXPECT_EQ(song(), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(PlayList, DeletingCheckedTakesAdjacentOnes)
{
    songOf({"a", "b", "c", "d"});
    // Checked items 1 and 2 ("b" and "c") go together, and the unchecked items on both sides
    // remain.
    s->SongList.setChecked(1, true);
    s->SongList.setChecked(2, true);
    s->SongBinClick();
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "d"}));
}

TEST_F(PlayList, ClearAllStopsPlayListPlayback)
{
    // These steps give the play list something to play before BitBtn12Click starts it. One tick
    // must leave the timer running, BitBtn3 disabled and steps queued, or the clearing below would
    // prove nothing.
    s->Edit2.setText("a");
    s->BitBtn6Click();
    songOf({"a", "a"});
    s->BitBtn12Click();
    s->DXTimer1.OnTimer();
    ASSERT_TRUE(s->DXTimer1.Enabled()) << "the play list is not playing";
    ASSERT_FALSE(s->BitBtn3.enabled());
    ASSERT_FALSE(s->PlaySequence.steps.empty());
    // Kept to show that a tick arriving after the clear does not move playback on.
    const int position = s->PlayPos;
    // Clearing everything empties the song and also stops playback: marker, button, steps and
    // timer all return to their stopped state.
    s->BitBtn10Click();
    EXPECT_TRUE(song().empty());
    EXPECT_EQ(s->StopMarker, "Stop");
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->PlaySequence.steps.empty());
    EXPECT_FALSE(s->DXTimer1.Enabled());
    s->DXTimer1.OnTimer(); // a tick on its way
    EXPECT_EQ(s->PlayPos, position);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(PlayList, NewSongKeepsLoopsAndSamples)
{
    songOf({"a"});
    // Slot 4 gets a file, rate and pan that differ from the defaults, so a reset of the slots
    // would show.
    const std::string tone = writeSound("tone.wav", 100);
    slot(4).SetFileName(tone);
    slot(4).SetFrequency(22050);
    slot(4).SetPan(-800);
    s->Loop.setValue(3);
    s->Edit2.setText("x");
    s->window.setCaption("something else");
    // A new song clears only the list, the text field and the window caption; the slots and the
    // loop count survive.
    s->New_SongClick();
    EXPECT_TRUE(song().empty());
    EXPECT_EQ(slot(4).FileName(), tone);
    EXPECT_EQ(slot(4).Frequency(), 22050);
    EXPECT_EQ(slot(4).Pan(), -800);
    EXPECT_EQ(s->Loop.value(), 3);
    EXPECT_EQ(s->Edit2.text(), "");
    EXPECT_EQ(s->window.caption(), "Drumtide Pro v6.0");
}

TEST_F(PlayList, AnEmptySongIs160LinesFromTheFirstMarker)
{
    // 32 slots of five lines each (marker, file name, frequency, "//" and pan) make 160. With no
    // items the file starts at the first marker, and slot 32 begins at 31 × 5 = 155.
    const auto lines = saveSong("empty.sng");
    ASSERT_EQ(lines.size(), 160u);
    EXPECT_EQ(lines[0], "<*sam1");
    EXPECT_EQ(lines[1], "Blank.wav");
    EXPECT_EQ(lines[3], "//");
    EXPECT_EQ(lines[4], "0");
    EXPECT_EQ(lines[155], "<*sam32");
    // The save dialog is asked for song files only and opens in the working folder.
    EXPECT_EQ(dialogs.saveRequests.back().filter, "*.sng|*.sng");
    EXPECT_EQ(dialogs.saveRequests.back().folder, s->WorkingFolder);
}

TEST_F(PlayList, SongsSaveAndReopenWithSlots)
{
    folder.write("tone.wav", test::blankWav());
    songOf({"a", "a", "b"});
    // The check mark is set only to show it is not stored: after reopening, item 0 comes back
    // unchecked.
    s->SongList.setChecked(0, true);
    slot(2).SetFileName(folder.file("tone.wav"));
    slot(2).SetFrequency(22050);
    slot(2).SetPan(-3000);
    const auto saved = saveSong("s.sng");
    // Three list items plus the 160 slot lines.
    EXPECT_EQ(saved.size(), 163u);

    songOf({"z"});
    // The list and slot 2 are changed before opening, so the values checked afterwards can only
    // come from the file.
    slot(2).SetFileName("Blank.wav");
    EXPECT_TRUE(openSongGuarded("s.sng"));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_FALSE(s->SongList.checked(0));
    EXPECT_EQ(slot(2).FileName(), folder.file("tone.wav"));
    EXPECT_EQ(slot(2).Frequency(), 22050);
    EXPECT_EQ(slot(2).Pan(), -3000);
    // Opening also refreshes the views: button index 1 shows slot 2's file name without its
    // extension, and the main form's track bar and play button follow the slot.
    EXPECT_EQ(program.forms.Samples->SampleButtons[1].caption(), "tone");
    EXPECT_EQ(program.forms.Samples->SampleButtons[0].caption(), "Blank");
    EXPECT_EQ(program.forms.MainForm->FrequencyTrackBar.position(), 22050);
    EXPECT_TRUE(program.forms.MainForm->PlayButton.enabled());
    // Written again, the same bytes.
    const std::string first = folder.read("s.sng");
    saveSong("s2.sng");
    EXPECT_EQ(folder.read("s2.sng"), first);
}

TEST_F(PlayList, ThreeAndFiveLineSlotsMix)
{
    // Odd slots get three lines (marker, file, frequency) and even slots five, with pan 100 × i,
    // so the reader must accept both forms within one file.
    std::vector<std::string> lines = {"a"};
    for (int i = 1; i <= 32; ++i) {
        lines.push_back("<*sam" + std::to_string(i));
        lines.push_back("Blank.wav");
        lines.push_back("44100");
        if (i % 2 == 0) {
            lines.push_back("//");
            lines.push_back(std::to_string(100 * i));
        }
    }
    folder.write("mixed.sng", joinLinesCrLf(lines));
    // A three-line slot leaves the pan it had.
    slot(3).SetPan(-700);
    slot(2).SetPan(-700);
    EXPECT_TRUE(openSongGuarded("mixed.sng"));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    // Slot 2 takes 100 × 2 = 200 from its five-line block, slot 3 keeps its -700, and slot 32
    // reads 3200.
    EXPECT_EQ(slot(2).Pan(), 200);
    EXPECT_EQ(slot(3).Pan(), -700);
    EXPECT_EQ(slot(32).Pan(), 3200);
}

// The sample of slot 2 is gone: the play list and slot 1 are loaded, slot 2
// is left holding no file (not the one it had), and nothing after it is
// read.
TEST_F(PlayList, AMissingSampleStopsTheLoadAfterTheListAndEarlierSlots)
{
    std::vector<std::string> lines = {"a", "b"};
    const std::string one = writeSound("one.wav", 100);
    const std::string three = writeSound("three.wav", 300);
    // Slots 1 and 3 get real files of different lengths and slot 2 a path never written. Because
    // three.wav exists, slot 3 would change if the load went on.
    const std::string files[] = {one, folder.file("gone.wav"), three};
    for (int i = 1; i <= 32; ++i) {
        lines.push_back("<*sam" + std::to_string(i));
        lines.push_back(i <= 3 ? files[i - 1] : "Blank.wav");
        lines.insert(lines.end(), {"22050", "//", "100"});
    }
    folder.write("gone.sng", joinLinesCrLf(lines));
    // Slot 2 holds another file first, so an empty name afterwards shows that the failed load
    // cleared it.
    const std::string held = writeSound("kept.wav", 400);
    slot(2).SetFileName(held);
    songOf({"z"});

    // The guard turns the failure into exactly one reported error and a false result.
    EXPECT_FALSE(openSongGuarded("gone.sng"));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "Cannot open file " + folder.file("gone.wav"));
    EXPECT_EQ(song(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(slot(1).FileName(), one);
    EXPECT_EQ(slot(1).Frequency(), 22050);
    EXPECT_EQ(slot(1).Pan(), 100);
    EXPECT_EQ(slot(2).FileName(), "");
    EXPECT_EQ(slot(3).FileName(), "Blank.wav") << "the load went on past the missing sample";
}

TEST_F(PlayList, DamagedSongsKeepWhatWasRead)
{
    // Each damaged file names the exception type and message expected, and how many list items
    // must stay loaded after the failure.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const std::type_info& error;
        const char* message;
        size_t items;
    } cases[] = {
        {"no marker", {"a", "b"}, typeid(Exception), "List index out of bounds (2)", 2},
        {"ends in slot 1", {"a", "<*sam1", "Blank.wav"}, typeid(Exception), "List index out of bounds (3)", 1},
        {"frequency not a number",
         {"<*sam1", "Blank.wav", "high"},
         typeid(EConvertError),
         "'high' is not a valid integer value",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("bad.sng", joinLinesCrLf(c.lines));
        // Called without the guard so the exception reaches expectError; the song keeps the items
        // read before the failure.
        test::expectError([&] { openSong("bad.sng"); }, c.error, c.message);
        EXPECT_EQ(song().size(), c.items);
    }
    // Ten thousand items come before a slot that ends right after its marker, so a long list must
    // be kept whole even though the slot part fails.
    std::vector<std::string> many(10000, "p");
    many.push_back("<*sam1");
    folder.write("many.sng", joinLinesCrLf(many));
    EXPECT_THROW(openSong("many.sng"), Exception);
    EXPECT_EQ(song().size(), 10000u);
}

TEST_F(PlayList, CancelledDialogsChangeNothing)
{
    songOf({"a"});
    // No answers are queued, so neither handler gets a file and the song is left as it was.
    s->BitBtn8Click();
    s->BitBtn9Click();
    EXPECT_EQ(song(), std::vector<std::string>{"a"});
}

} // namespace
} // namespace dt
