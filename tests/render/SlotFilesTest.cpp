#include "Expect.h"
#include "FileReads.h"
#include "SoundFiles.h"
#include "WorkingFolder.h"

#include "common/Errors.h"
#include "render/SlotFiles.h"
#include "sound/Wave.h"

#include "tests/sound/SoundRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dt {
namespace {

// A slot's settings as one line, so that a row's expectation reads at a
// glance: file, volume, pan, frequency.
std::string settingsText(const SlotSettings& slot)
{
    return slot.file + " " + std::to_string(slot.volume) + " " + std::to_string(slot.pan) + " "
        + std::to_string(slot.frequency);
}

class SlotFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        TWave tone;
        tone.SetPCM(22050, 16, 1, std::vector<uint8_t>{1, 0, 2, 0});
        tone.SaveToFile(folder.file("tone.wav"));
    }

    // Slot 1 read from a song whose first slot section is `section`.
    SlotSettings songSlot(const std::vector<std::string>& section)
    {
        std::vector<std::string> lines = {"a", "<*sam1"};
        lines.insert(lines.end(), section.begin(), section.end());
        for (int slot = 2; slot <= 32; ++slot)
            lines.insert(lines.end(), {"<*sam" + std::to_string(slot), "Blank.wav", "44100", "//", "0"});
        std::vector<SlotSettings> settings = startingSlots();
        readSongSlots(lines, settings, folder.path());
        return settings[0];
    }

    test::WorkingFolder folder;
};

TEST_F(SlotFiles, ASongSetsEachSlotAsAPlayerTakesIt)
{
    const std::string tone = folder.file("tone.wav");
    const struct {
        const char* what;
        std::vector<std::string> section;
        std::string settings;
    } cases[] = {
        {"file, frequency and pan", {"tone.wav", "30000", "//", "-1200"}, tone + " 0 -1200 30000"},
        {"a full path", {tone, "30000", "//", "-1200"}, tone + " 0 -1200 30000"},
        {"letter case ignored", {"TONE.WAV", "30000", "//", "0"}, tone + " 0 0 30000"},
        {"frequency 0 is the file's own", {"tone.wav", "0", "//", "0"}, tone + " 0 0 0"},
        {"lowest frequency", {"tone.wav", "100", "//", "0"}, tone + " 0 0 100"},
        {"frequency too low", {"tone.wav", "99", "//", "0"}, tone + " 0 0 0"},
        {"highest frequency", {"tone.wav", "200000", "//", "0"}, tone + " 0 0 200000"},
        {"frequency too high", {"tone.wav", "200001", "//", "0"}, tone + " 0 0 0"},
        {"pans at the ends", {"tone.wav", "0", "//", "-10000"}, tone + " 0 -10000 0"},
        {"pan too far", {"tone.wav", "0", "//", "10001"}, tone + " 0 0 0"},
        {"three lines: no pan", {"tone.wav", "30000"}, tone + " 0 0 30000"},
        {"the empty slot keeps Blank.wav", {"Blank.wav", "22050", "//", "300"}, "Blank.wav 0 300 22050"},
        {"no file takes nothing", {"", "30000", "//", "500"}, " 0 0 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingsText(songSlot(c.section)), c.settings) << c.what;
}

TEST_F(SlotFiles, ASongThatCannotBeReadSaysWhy)
{
    test::expectError<EFOpenError>(
        [&] {
            songSlot({"gone.wav", "0", "//", "0"});
        },
        "Cannot open file " + folder.file("gone.wav"));
    const struct {
        const char* what;
        std::vector<std::string> section;
        std::string text;
    } numbers[] = {
        {"frequency", {"tone.wav", "fast", "//", "0"}, "fast"},
        {"pan", {"tone.wav", "0", "//", "left"}, "left"},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.what);
        test::expectError<EConvertError>([&] { songSlot(c.section); }, "'" + c.text + "' is not a valid integer value");
    }
}

TEST_F(SlotFiles, APatternOpensItsSlotsAndLeavesItsEmptyOnes)
{
    // A pattern of one step: its grid, tempo and loops, then the slots.
    std::vector<std::string> lines(7 * 4, "");
    lines[2] = "1";
    lines.insert(lines.end(), {"60", "1"});
    lines.insert(lines.end(), {"tone.wav", "30000", "/elsewhere/Blank.wav", "11025", "tone.wav"});
    lines.push_back("22050");
    std::vector<SlotSettings> settings = startingSlots();
    settings[1].pan = 700; // as a song left it
    readPatternSlots(lines, settings, folder.path());

    const std::string tone = folder.file("tone.wav");
    EXPECT_EQ(settingsText(settings[0]), tone + " 0 0 30000");
    EXPECT_EQ(settingsText(settings[1]), "Blank.wav 0 700 0");
    EXPECT_EQ(settingsText(settings[2]), tone + " 0 0 22050");
    EXPECT_EQ(settingsText(settings[3]), "Blank.wav 0 0 0") << "past the end of a short section";
}

// A slot told the name of the file it holds already keeps everything, and
// does not look at the file again (here it has gone meanwhile); a sound in
// another format is not converted again.
TEST_F(SlotFiles, TheNameASlotHoldsChangesNothing)
{
    ASSERT_TRUE(test::writeSoundFile(folder.file("loop.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1,
                                     std::vector<double>(100, 0.25)));
    for (const char* name : {"tone.wav", "loop.flac"}) {
        SCOPED_TRACE(name);
        SlotSettings slot;
        setSlotFile(slot, name, folder.path());
        setSlotPan(slot, 300);
        setSlotFrequency(slot, 30000);
        const std::string held = slot.file;
        std::filesystem::remove(folder.file(name));
        EXPECT_NO_THROW(setSlotFile(slot, name, folder.path()));
        EXPECT_EQ(settingsText(slot), held + " 0 300 30000");
    }
}

// A file that gives no sound is refused with its reason and leaves the slot
// without a file, not with the one it had.
TEST_F(SlotFiles, ARefusedFileLeavesTheSlotWithoutAFile)
{
    folder.write("noise.flac", "this is no sound file at all");
    folder.write("text.wav", "plain words");
    const struct {
        const char* name;
        const std::type_info& error;
        std::string message;
    } cases[] = {
        {"noise.flac", typeid(EWaveStreamError), "Wave is invalid"},
        {"text.wav", typeid(EWaveStreamError), "Wave is invalid"},
        {"gone.wav", typeid(EFOpenError), "Cannot open file " + folder.file("gone.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotSettings slot;
        setSlotFile(slot, "tone.wav", folder.path());
        setSlotPan(slot, 300);
        test::expectError([&] { setSlotFile(slot, c.name, folder.path()); }, c.error, c.message);
        EXPECT_EQ(settingsText(slot), " 0 0 0");
    }
    EXPECT_FALSE(folder.exists("temp/converted"));
}

// A WAV file with an empty data chunk (a valid "Blank.wav" may be one) is
// a plain WAV of no frames, played as it is; a long clip is never read
// whole to find that it needs no converting.
TEST_F(SlotFiles, APlainWaveIsTakenFromItsHeader)
{
    folder.write("silent.wav", test::rawWav(WAVE_FORMAT_PCM, 1, 22050, 2, 16, {}));
    constexpr uint32_t kClipBytes = 64u << 20;
    folder.write("long.wav", test::rawWav(WAVE_FORMAT_PCM, 2, 44100, 4, 16, {}, kClipBytes));
    std::filesystem::resize_file(folder.file("long.wav"), 44 + kClipBytes);
    for (const char* name : {"silent.wav", "long.wav"}) {
        SCOPED_TRACE(name);
        SlotSettings slot;
        const int64_t before = test::bytesReadSoFar();
        ASSERT_GE(before, 0) << "this system does not count the bytes read";
        setSlotFile(slot, name, folder.path());
        EXPECT_LT(test::bytesReadSoFar() - before, 1 << 20);
        EXPECT_EQ(slot.file, folder.file(name));
    }
    EXPECT_FALSE(folder.exists("temp/converted"));
}

} // namespace
} // namespace dt
