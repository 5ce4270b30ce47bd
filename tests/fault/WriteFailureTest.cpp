#include "ProgramTest.h"

#include "app/Program.h"
#include "app/RestorePoint.h"
#include "common/Errors.h"
#include "common/HandlerGuard.h"
#include "kits/KitMaker.h"
#include "render/CompressedRender.h"
#include "render/WavAudio.h"
#include "sequencer/Sequencer.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

namespace dt {
namespace {

// Limits the size of any file this process writes, as a full disk would:
// writes past the limit fail (EFBIG) instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

class WriteFailure : public test::ProgramTest {
protected:
    // The exports take the play list: the grid saved as a pattern joins it.
    void savePatternToPlayList(const std::string& name)
    {
        s->Edit2.setText(name);
        s->BitBtn6Click();
        ASSERT_EQ(s->SongList.items(), std::vector<std::string>{name});
    }

    // Runs write once without a limit (the old file), then with the disk
    // "full" after each of several byte counts: every failed write must be
    // reported and leave the old file whole, with no half-written sibling.
    void expectOldFileSurvives(const std::string& file, const std::function<void()>& write,
                               const std::function<void()>& change)
    {
        write();
        ASSERT_TRUE(folder.exists(file)) << file;
        const std::string before = folder.read(file);
        change();
        for (const rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(before.size() / 2), rlim_t(before.size() - 1)}) {
            SCOPED_TRACE(file + " limit " + std::to_string(limit));
            dialogs.errors.clear();
            bool failed = false;
            {
                FileSizeLimit full(limit);
                try {
                    write();
                } catch (const Exception&) {
                    failed = true;
                }
            }
            EXPECT_TRUE(failed || !dialogs.errors.empty()) << "the failure was not reported";
            EXPECT_EQ(folder.read(file), before);
            expectNothingLeftBehind();
        }

        // A file marked read-only is not replaced either.
        namespace fs = std::filesystem;
        const fs::path path = folder.file(file);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
        dialogs.errors.clear();
        bool failed = false;
        try {
            write();
        } catch (const Exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed || !dialogs.errors.empty()) << file << ": a read-only file was replaced silently";
        EXPECT_EQ(folder.read(file), before) << file;
        expectNothingLeftBehind();

        // The sibling the new file is written to cannot be made (a folder
        // stands in its place): even root cannot save, and the message
        // names the file being saved.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        const fs::path sibling = folder.file(file + ".saving");
        fs::create_directory(sibling);
        dialogs.errors.clear();
        std::string message;
        try {
            write();
        } catch (const Exception& error) {
            message = error.what();
        }
        if (message.empty())
            message = dialogs.lastError();
        EXPECT_EQ(message, "Cannot create file " + path.string()) << file;
        EXPECT_EQ(folder.read(file), before) << file;
        EXPECT_TRUE(fs::is_directory(sibling)) << file;
        fs::remove(sibling);

        // A file that may be written keeps its permissions when replaced.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        write();
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
    }

    void expectNothingLeftBehind()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            EXPECT_NE(entry.path().extension(), ".saving") << "left behind: " << entry.path();
    }
};

TEST_F(WriteFailure, Patterns)
{
    s->Edit2.setText("keep");
    expectOldFileSurvives(
        "keep.pat", [&] { s->BitBtn6Click(); }, [&] { s->StringGrid1.setCell(1, 2, "Sample1"); });
}

TEST_F(WriteFailure, Songs)
{
    s->SongList.assignItems({"a", "b"});
    expectOldFileSurvives(
        "keep.sng",
        [&] {
            dialogs.saveAnswers.push_back(folder.file("keep.sng"));
            s->BitBtn9Click();
        },
        [&] { s->SongList.add("c"); });
}

TEST_F(WriteFailure, RestorePoints)
{
    s->Edit2.setText("unsaved");
    expectOldFileSurvives(
        "temp/restore-point.txt", [&] { program.restorePoint()->write(); },
        [&] { s->StringGrid1.setCell(1, 2, "Sample1"); });
}

// Closing saves the settings; a close whose save failed keeps the window
// open.
TEST_F(WriteFailure, Settings)
{
    std::vector<bool> closed;
    expectOldFileSurvives(
        "Panning.dat", [&] { closed.push_back(s->FormClose()); }, [&] { s->StringGrid1.setColor(0x123456); });
    // The first close, four with the disk full, the read-only file, the
    // folder in the sibling's place, then a close that saves.
    EXPECT_EQ(closed, (std::vector<bool>{true, false, false, false, false, false, false, true}));
}

// A new pattern that could not be saved is neither in the play list nor in
// the library, and no file of it is left.
TEST_F(WriteFailure, ANewPatternThatCannotBeSavedJoinsNoList)
{
    s->Edit2.setText("first");
    ASSERT_TRUE(guarded(dialogs, [&] { s->BitBtn6Click(); })) << dialogs.lastError();
    s->MusicLib.add("other");
    const auto song = s->SongList.items();
    const auto library = s->MusicLib.items();
    s->Edit2.setText("fresh");
    for (const rlim_t limit : {rlim_t(0), rlim_t(100)}) {
        SCOPED_TRACE(limit);
        dialogs.errors.clear();
        {
            FileSizeLimit full(limit);
            EXPECT_FALSE(guarded(dialogs, [&] { s->BitBtn6Click(); }));
        }
        EXPECT_EQ(dialogs.errors.size(), 1u);
        EXPECT_EQ(s->SongList.items(), song);
        EXPECT_EQ(s->MusicLib.items(), library);
        EXPECT_FALSE(folder.exists("fresh.pat"));
        expectNothingLeftBehind();
    }
    EXPECT_TRUE(guarded(dialogs, [&] { s->BitBtn6Click(); })) << dialogs.lastError();
    EXPECT_EQ(s->SongList.items(), (std::vector<std::string>{"first", "fresh"}));
}

TEST_F(WriteFailure, Kits)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    TMakit& maker = *program.forms.Makit;
    expectOldFileSurvives(
        "made.dxg",
        [&] {
            dialogs.saveAnswers.push_back(folder.file("made.dxg"));
            maker.Save_libraryClick();
        },
        [&] { maker.Rows[0]->name.setText("Changed"); });
}

TEST_F(WriteFailure, SoundCopies)
{
    TWave wave;
    wave.SetPCM(44100, 16, 1, std::vector<uint8_t>(4000, 7));
    expectOldFileSurvives(
        "temp/3.wav", [&] { wave.SaveToFile(folder.file("temp/3.wav")); },
        [&] { wave.SetPCM(44100, 16, 1, std::vector<uint8_t>(5000, 9)); });
}

// The render's output image, held in memory and backed by a work file.
TEST_F(WriteFailure, RenderedWav)
{
    for (const bool fileBacked : {false, true}) {
        SCOPED_TRACE(fileBacked ? "file-backed" : "in memory");
        wavaudio::TWave output;
        output.SetSample(0, 3000, 1234);
        if (fileBacked) {
            output.FileName = folder.file("temp/render.work");
            output.SetUseFile(true);
        }
        expectOldFileSurvives(
            "song.wav", [&] { output.SaveToFile(folder.file("song.wav")); }, [&] { output.SetSample(1, 100, -77); });
    }
}

// The compressed renders, encoded from the render's work file.
TEST_F(WriteFailure, RenderedFlacAndOgg)
{
    for (const char* file : {"song.flac", "song.ogg"}) {
        SCOPED_TRACE(file);
        wavaudio::TWave output;
        output.FileName = folder.file(std::string("temp/") + file + ".work");
        output.SetUseFile(true);
        for (int frame = 0; frame < 20000; ++frame)
            output.SetSample(frame % 2, frame, (frame * 37) % 20000 - 10000);
        expectOldFileSurvives(
            file, [&] { saveRender(output, folder.file(file)); }, [&] { output.SetSample(1, 30000, -77); });
    }
}

TEST_F(WriteFailure, MidiFiles)
{
    s->StringGrid1.setCell(1, 2, test::kitName("Kick"));
    savePatternToPlayList("beat");
    expectOldFileSurvives(
        "song.mid",
        [&] {
            dialogs.saveAnswers.push_back(folder.file("song.mid"));
            s->ExportMidiClick();
        },
        [&] {
            s->StringGrid1.setCell(2, 3, test::kitName("Snare"));
            s->BitBtn6Click();
        });
}

TEST_F(WriteFailure, Stems)
{
    s->StringGrid1.setCell(1, 2, test::kitName("Kick"));
    savePatternToPlayList("beat");
    std::filesystem::create_directories(folder.file("stems"));
    expectOldFileSurvives(
        "stems/01 Kick.wav",
        [&] {
            dialogs.folderAnswers.push_back(folder.file("stems"));
            s->ExportStemsClick();
        },
        [&] {
            s->StringGrid1.setCell(1, 3, test::kitName("Kick"));
            s->BitBtn6Click();
        });
}

} // namespace
} // namespace dt
