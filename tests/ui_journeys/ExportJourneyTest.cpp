/*
 * Exports a fixed one-pattern song as a MIDI file, as one stem per sound and as a rendered audio
 * file, then checks what is written. The Exports fixture builds the song in SetUp through the user
 * interface. Each test then chooses a File menu item, with dialog answers queued on the Journey
 * fixture beforehand; a queued std::nullopt answers as a cancelled dialog. Stem and render exports
 * finish in the background, so their tests wait for the files and for the play buttons to be
 * enabled again.
 */
#include "Journey.h"

#include "tests/render/MidiReader.h"
#include "ui/SequenceView.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace dt {
namespace {

// A song of one four-step pattern at the default tempo (120 ms steps): a
// kick on the first step and a snare on the third.
class Exports : public test::Journey {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because the steps below use the program it starts.
        Journey::SetUp();
        chooseLength("4  | 4");
        pickInstrument("Kick");
        clickCell(1, 2);
        pickInstrument("Snare");
        clickCell(2, 4);
        // saveAs saves the pattern as Beat, and the song list must then hold it alone.
        saveAs("Beat");
        ASSERT_EQ(s->SongList.items(), (std::vector<std::string>{"Beat"}));
    }
};

TEST_F(Exports, TheMidiFileHoldsTheHitsWhereTheyPlay)
{
    // The first export is cancelled and must leave no beat.mid.
    dialogs.saveAnswers.push_back(std::nullopt);
    chooseMenu("File", "Export MIDI file...");
    EXPECT_FALSE(folder.exists("beat.mid")) << "a cancel writes nothing";

    dialogs.saveAnswers.push_back(folder.file("beat.mid"));
    chooseMenu("File", "Export MIDI file...");
    ASSERT_TRUE(folder.exists("beat.mid")) << dialogs.lastError();
    const test::MidiFile midi = test::readMidi(folder.read("beat.mid"));
    ASSERT_TRUE(midi.valid);
    EXPECT_EQ(midi.format, 1);
    ASSERT_EQ(midi.notes.size(), 2u);
    // Notes are keyed by start time: the kick starts at 0 ms, and the snare on the third step
    // starts 2 × 120 = 240 ms later.
    std::map<double, int> channelAt;
    for (const auto& note : midi.notes)
        channelAt[note.ms] = note.channel;
    EXPECT_EQ(channelAt, (std::map<double, int>{{0.0, 10}, {240.0, 10}})) << "drums on channel 10, two steps apart";
}

TEST_F(Exports, StemsAreOneFilePerSoundTheSongUses)
{
    std::filesystem::create_directories(folder.file("stems"));
    dialogs.folderAnswers.push_back(folder.file("stems"));
    chooseMenu("File", "Export stems...");
    // The end of the export: its progress bar gone and the play buttons back.
    ASSERT_TRUE(waitFor(
        [&] {
            return !std::filesystem::is_empty(folder.file("stems")) && !s->ProgressBar1.visible()
                && s->BitBtn3.enabled() && s->BitBtn7.enabled();
        },
        20000))
        << dialogs.lastError();
    // std::set keeps the names sorted, so the first is expected to hold Kick and the second Snare.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("stems")))
        names.insert(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names.begin()->find("Kick"), std::string::npos);
    EXPECT_NE(std::next(names.begin())->find("Snare"), std::string::npos);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

// Lists every file and folder below the given folder, at any depth, as full paths; comparing two
// calls shows whether anything was written.
std::set<std::string> everyPath(const std::string& folder)
{
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.insert(entry.path().string());
    return paths;
}

// With an empty play list there is no song: each export says so and asks
// for no file, whatever the grid holds.
TEST_F(Exports, AnEmptyPlayListHasNothingToExport)
{
    chooseMenu("Edit", "Clear List");
    ASSERT_TRUE(s->SongList.items().empty());
    ASSERT_EQ(s->StringGrid1.cell(1, 2), test::kitName("Kick")) << "the grid keeps its pattern";
    const std::set<std::string> before = everyPath(folder.path());
    for (const char* item : {"Rendor song to wave", "Export stems...", "Export MIDI file..."}) {
        SCOPED_TRACE(item);
        // Each menu item starts with no messages and with a save answer and a folder answer
        // queued, so a dialog shown by mistake would not block. Both queues are cleared after each
        // item.
        dialogs.messages.clear();
        dialogs.saveAnswers.push_back(folder.file("out.wav"));
        dialogs.folderAnswers.push_back(folder.path());
        chooseMenu("File", item);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "The play list is empty: there is nothing to export.");
        EXPECT_TRUE(dialogs.saveRequests.empty()) << "no file is asked for";
        EXPECT_TRUE(dialogs.folderRequests.empty()) << "no folder is asked for";
        EXPECT_TRUE(button("BitBtn3")->isEnabled());
        EXPECT_TRUE(button("BitBtn7")->isEnabled());
        dialogs.saveAnswers.clear();
        dialogs.folderAnswers.clear();
    }
    EXPECT_TRUE(everyPath(folder.path()) == before) << "nothing is written";
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(Exports, TheRenderTakesTheFileTypeOfTheNameChosen)
{
    dialogs.saveAnswers.push_back(folder.file("beat.flac"));
    chooseMenu("File", "Rendor song to wave");
    ASSERT_TRUE(waitFor([&] { return folder.exists("beat.flac") && s->BitBtn10.enabled(); }, 20000))
        << dialogs.lastError();
    ASSERT_FALSE(dialogs.saveRequests.empty());
    // The save dialog's filter must offer FLAC, and the file must start with "fLaC", the FLAC
    // stream marker. Together these show the format follows the chosen extension.
    EXPECT_NE(dialogs.saveRequests.back().filter.find("*.flac"), std::string::npos) << "the dialog offers FLAC";
    EXPECT_EQ(folder.read("beat.flac").substr(0, 4), "fLaC");
}

} // namespace
} // namespace dt
