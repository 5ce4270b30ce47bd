/*
 * Drives openFile and openFiles, which open a path by its extension: a song fills the play list
 * and slot settings, a pattern loads into the grid and is copied into the working folder, a kit
 * fills the instrument list, and a sound goes into the first empty sample slot. The fixture saves
 * patterns through the sequencer's own save button and checks that a refused open throws an
 * Exception with the expected text while leaving the captured work and the pattern library as they
 * were. openFiles shows one error per failed file and goes on with the rest.
 */
#include "WorkFixture.h"

#include "app/OpenFiles.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "music/SongFormat.h"
#include "samples/ExtraSamples.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

class OpenFilesTest : public test::WorkFixture {
protected:
    // A folder outside the working folder, for files that must be opened from elsewhere.
    test::TempFolder elsewhere;

    // Saves the grid as a pattern of this name in the working folder.
    std::vector<uint8_t> savePattern(const std::string& name, int loops)
    {
        s->Edit2.setText(name);
        s->Loop.setValue(loops);
        // The save writes name.pat into the working folder; its bytes are returned so tests can
        // compare them with a copy.
        s->BitBtn6Click();
        return readFileBytes(folder.file(name + ".pat"));
    }

    // What a failed open must leave: the same work, no new pattern file.
    void expectRefused(const std::string& path, const std::string& message)
    {
        // Both are taken before the attempt, so any change, even one made before the throw, shows.
        const WorkState before = capture();
        const auto patterns = s->MusicLib.items();
        try {
            openFile(program.forms, path);
            ADD_FAILURE() << path << " was opened";
        } catch (const Exception& error) {
            // The message is matched as a substring, so the path or detail around it may vary.
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
        EXPECT_EQ(capture(), before) << path;
        EXPECT_EQ(s->MusicLib.items(), patterns) << path;
    }
};

TEST_F(OpenFilesTest, ASongOpensAsOpenSongWould)
{
    tuneSlot(1);
    std::vector<music::SlotLine> slotLines = s->SlotLines();
    // The pan is set only in the file, so slot 1 showing 1200 proves the song's slot lines were
    // applied.
    slotLines[0].pan = 1200;
    writeLinesAtomic(elsewhere.file("song.sng"),
                     music::songFileLines(music::PlayList::of({"intro", "verse", "intro"}), slotLines));
    s->SongList.assignItems({"old"});
    // Cleared so that any open dialog the song asks for would show.
    dialogs.openRequests.clear();
    openFile(program.forms, elsewhere.file("song.sng"));
    EXPECT_EQ(s->SongList.items(), (std::vector<std::string>{"intro", "verse", "intro"}));
    EXPECT_EQ(slot(1).Pan(), 1200);
    EXPECT_TRUE(dialogs.openRequests.empty()) << "no dialog is shown";
}

TEST_F(OpenFilesTest, APatternInTheFolderLoadsIntoTheGrid)
{
    makePattern("beat");
    savePattern("beat", 2);
    const WorkState saved = capture();
    s->BitBtn7Click();
    openFile(program.forms, folder.file("beat.pat"));
    EXPECT_EQ(capture().work.pattern, saved.work.pattern);
    EXPECT_EQ(s->Loop.value(), 2);
}

TEST_F(OpenFilesTest, APatternFromElsewhereIsCopiedInUnderItsName)
{
    makePattern("travel");
    const auto bytes = savePattern("travel", 4);
    // Moved out and dropped from the library, so the open must copy it back in and list it again.
    std::filesystem::rename(folder.file("travel.pat"), elsewhere.file("travel.pat"));
    s->MusicLib.remove(s->MusicLib.indexOf("travel"));
    s->BitBtn7Click();

    openFile(program.forms, elsewhere.file("travel.pat"));
    EXPECT_EQ(readFileBytes(folder.file("travel.pat")), bytes);
    // 64 is the step count makePattern set, so the grid holds the loaded pattern.
    EXPECT_EQ(s->StringGrid1.cell(2, 0), "64");
    EXPECT_EQ(s->Edit2.text(), "travel");
    EXPECT_GE(s->MusicLib.indexOf("travel"), 0);
    // The same pattern again is no clash.
    s->BitBtn7Click();
    // The folder now holds the same bytes under that name, which is not refused.
    openFile(program.forms, elsewhere.file("travel.pat"));
    EXPECT_EQ(s->Loop.value(), 4);
}

TEST_F(OpenFilesTest, APatternWhoseNameIsTakenByAnotherIsRefused)
{
    makePattern("taken");
    // Saved twice under one name with different loops; the one-loop bytes go back into the folder
    // and the five-loop file is moved elsewhere, so the two differ.
    const auto mine = savePattern("taken", 1);
    savePattern("taken", 5);
    std::filesystem::rename(folder.file("taken.pat"), elsewhere.file("taken.pat"));
    writeLinesAtomic(folder.file("taken.pat"), splitLines(std::string(mine.begin(), mine.end())));
    s->BitBtn7Click();
    expectRefused(elsewhere.file("taken.pat"), "already has a pattern named \"taken\"");
    EXPECT_EQ(readFileBytes(folder.file("taken.pat")), mine);
}

TEST_F(OpenFilesTest, AKitOpensAsDrumKitLibraryWould)
{
    test::writeKit(elsewhere.file("other.dxg"),
                   {"Cowbell", "Clap", "Tom", "Ride", "Crash", "Kick", "Snare", "HatA", "HatB", "Shaker", "Conga",
                    "Bongo", "Rim", "Block", "Tamb", "Gong"});
    openFile(program.forms, elsewhere.file("other.dxg"));
    EXPECT_EQ(s->ComboBox1.item(1), test::kitName("Cowbell"));
    EXPECT_EQ(s->KitFileName, "other.dxg");
}

TEST_F(OpenFilesTest, SoundsGoIntoTheFirstEmptySlots)
{
    // Slot 1 is taken first, so the two sounds must land in slots 2 and 3.
    tuneSlot(1);
    openFile(program.forms, writeTone(elsewhere, "kick.wav", 44100));
    openFile(program.forms, writeTone(elsewhere, "snare.WAV", 22050));
    EXPECT_EQ(slot(2).FileName(), elsewhere.file("kick.wav"));
    EXPECT_EQ(slot(3).FileName(), elsewhere.file("snare.WAV"));
    EXPECT_EQ(slot(3).Frequency(), 22050);
    // SampleButtons counts from 0, so index 2 is slot 3, captioned by the file name without its
    // extension; the last slot filled becomes the active one.
    EXPECT_EQ(program.forms.Samples->SampleButtons[2].caption(), "snare");
    EXPECT_EQ(program.forms.MainForm->ActiveSample, 3);

    // These fill slots 4 to 32, so every slot holds a sound and the next one is refused.
    for (int n = 4; n <= 32; ++n)
        openFile(program.forms, writeTone(elsewhere, "fill" + std::to_string(n) + ".wav", 8000));
    expectRefused(writeTone(elsewhere, "one-too-many.wav", 8000), "Every sample slot holds a sound");
}

TEST_F(OpenFilesTest, MissingFilesAndOtherKindsChangeNothing)
{
    elsewhere.write("notes.txt", "hello");
    elsewhere.write("noextension", "hello");
    // Missing files of each opened kind, a folder, an unknown extension and a name with no
    // extension.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {elsewhere.file("gone.sng"), "Cannot open file " + elsewhere.file("gone.sng")},
        {elsewhere.file("gone.pat"), "Cannot open file "},
        {elsewhere.file("gone.wav"), "Cannot open file "},
        {elsewhere.path(), "Cannot open file "},
        {elsewhere.file("notes.txt"), "it opens songs (.sng), patterns (.pat), drum kits (.dxg) and sounds"},
        {elsewhere.file("noextension"), "Drumtide cannot open"},
    };
    // The play list holds a known value so a change by a failed song open would show.
    s->SongList.assignItems({"kept"});
    for (const auto& c : cases)
        expectRefused(c.path, c.message);
}

TEST_F(OpenFilesTest, EachFileOpensEvenAfterOneFails)
{
    // The first path is missing and the second a valid sound: one error, and the sound still fills
    // slot 1.
    openFiles(program.forms, {elsewhere.file("gone.sng"), writeTone(elsewhere, "after.wav", 44100)});
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "Cannot open file " + elsewhere.file("gone.sng"));
    EXPECT_EQ(slot(1).FileName(), elsewhere.file("after.wav"));
}

} // namespace
} // namespace dt
