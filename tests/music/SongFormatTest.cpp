/*
 * Tests the music model's song file reader and writer against the plain layout from
 * test::plainSongLines and against opening and saving songs in the program. A song file holds the
 * play list's names, one per line. After them comes a section per slot: a "<*sam" marker, the file
 * and the frequency, optionally followed by "//" and the pan. The tests cover other line ends,
 * slots without a pan, and damaged files. For those, the reader must throw the program's exception
 * and message and keep the names and slots read so far.
 */
#include "Expect.h"
#include "MusicRig.h"
#include "ProgramTest.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "music/SongFormat.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

struct SongCase {
    const char* what;
    std::vector<std::string> items;
    // There are 32 slots by default, each Blank.wav at 44100 with pan 0.
    std::vector<test::SlotRecord> sampleSlots =
        std::vector<test::SlotRecord>(32, test::SlotRecord{"Blank.wav", 44100, 0});
};

std::vector<SongCase> songCases()
{
    std::vector<SongCase> cases;
    cases.push_back({"an empty play list", {}});
    cases.push_back({"the same pattern twice", {"verse", "chorus", "verse"}});
    // Names with a leading "<", an empty name and one containing "//" must all stay play list
    // names. Only a "<*" start is taken as a slot marker, as the damage cases show.
    cases.push_back({"names as people type them", {"<Blank>", "my beat 2", "É", "", "a//b", "%%%"}});
    // Extreme pans and a zero frequency must survive both writing and reading.
    SongCase sampleSlots{"sample files, frequencies and pans", {"a"}};
    sampleSlots.sampleSlots[0] = {"/home/ann/Drumtide/kick.wav", 22050, -4000};
    sampleSlots.sampleSlots[15] = {"C:\\old\\Blank.wav", 0, 4000};
    sampleSlots.sampleSlots[31] = {"/tmp/last.wav", 8000, -10000};
    cases.push_back(sampleSlots);
    return cases;
}

std::vector<music::SlotLine> slotLinesOf(const std::vector<test::SlotRecord>& records)
{
    std::vector<music::SlotLine> lines;
    for (const test::SlotRecord& record : records)
        lines.push_back({record.fileName, record.frequency, record.pan});
    return lines;
}

TEST(SongFormat, WritesTheBytesOfTodaysWriterAndReadsThemBack)
{
    for (const SongCase& c : songCases()) {
        SCOPED_TRACE(c.what);
        const std::string today = joinLinesCrLf(test::plainSongLines(c.items, c.sampleSlots));
        const std::string model =
            joinLinesCrLf(music::songFileLines(music::PlayList::of(c.items), slotLinesOf(c.sampleSlots)));
        EXPECT_EQ(model, today);
        for (const char* end : {"\r\n", "\n", "\r"}) {
            music::SongFile read;
            // Each line end must give the same names and slots, and writing them back must give
            // the CRLF bytes again.
            music::readSongFile(splitLines(test::withLineEnds(today, end)), read);
            EXPECT_EQ(read.playList.names(), c.items);
            EXPECT_EQ(read.sampleSlots, slotLinesOf(c.sampleSlots));
            EXPECT_EQ(joinLinesCrLf(music::songFileLines(read.playList, read.sampleSlots)), today);
        }
    }
}

TEST(SongFormat, ThreeLineSlotsHaveNoPan)
{
    std::vector<std::string> lines = {"a", "b"};
    for (int slot = 1; slot <= 32; ++slot) {
        lines.push_back("<*sam" + std::to_string(slot));
        lines.push_back("Blank.wav");
        lines.push_back(std::to_string(1000 * slot));
        // Odd slots get three lines only, so the next marker follows a frequency directly.
        if (slot % 2 == 0 || slot == 32) {
            lines.push_back("//");
            lines.push_back(std::to_string(-slot));
        }
    }
    music::SongFile read;
    music::readSongFile(lines, read);
    EXPECT_EQ(read.playList.names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(read.sampleSlots.size(), 32u);
    for (int slot = 1; slot <= 32; ++slot) {
        const music::SlotLine& line = read.sampleSlots[static_cast<size_t>(slot - 1)];
        EXPECT_EQ(line.frequency, 1000 * slot) << slot;
        if (slot % 2 == 0)
            EXPECT_EQ(line.pan, -slot) << slot;
        else
            EXPECT_FALSE(line.pan) << slot;
    }
}

class SongFormatAndProgram : public test::ProgramTest {
protected:
    void open(const std::string& file)
    {
        // The file is queued as the open dialog's answer before BitBtn8 is clicked.
        dialogs.openAnswers.push_back(folder.file(file));
        s->BitBtn8Click();
    }
};

TEST_F(SongFormatAndProgram, ReadingAndWritingIsOpeningAndSaving)
{
    for (const SongCase& c : songCases()) {
        SCOPED_TRACE(c.what);
        auto sampleSlots = c.sampleSlots;
        // The program opens each slot's file: these are real ones.
        for (size_t i = 0; i < sampleSlots.size(); ++i) {
            if (sampleSlots[i].fileName != "Blank.wav") {
                sampleSlots[i].fileName = folder.file("s" + std::to_string(i) + ".wav");
                // A player told 0 plays at, and tells, its file's own rate.
                if (sampleSlots[i].frequency == 0)
                    sampleSlots[i].frequency = 11025;
                folder.write("s" + std::to_string(i) + ".wav", test::blankWav());
            }
        }
        // The song is written from the adjusted slots, so the model and the program read the same
        // file names and rates.
        const std::vector<std::string> lines = test::plainSongLines(c.items, sampleSlots);
        folder.write("in.sng", joinLinesCrLf(lines));
        open("in.sng");
        // The save dialog's answer must be queued before BitBtn9 is clicked.
        dialogs.saveAnswers.push_back(folder.file("out.sng"));
        s->BitBtn9Click();

        music::SongFile read;
        music::readSongFile(lines, read);
        // The model's write of what it read must equal the program's saved bytes.
        EXPECT_EQ(joinLinesCrLf(music::songFileLines(read.playList, read.sampleSlots)), folder.read("out.sng"));
    }
}

TEST_F(SongFormatAndProgram, DamagedFilesGiveTodaysErrors)
{
    const std::vector<std::string> good =
        test::plainSongLines({"a", "b"}, std::vector<test::SlotRecord>(32, {"Blank.wav", 44100, 0}));
    const struct {
        const char* what;
        size_t line;
        const char* text; // null: the file ends before the line
        const std::type_info& error;
        const char* message;
        size_t itemsRead;
        size_t slotsRead;
        // Opening the song opens each slot's file before its frequency is
        // read: a slot's file that is no file fails first there.
        const char* openMessage = nullptr;
    } cases[] = {
        {"an empty file", 0, nullptr, typeid(Exception), "List index out of bounds (0)", 0, 0},
        {"no slot section", 2, nullptr, typeid(Exception), "List index out of bounds (2)", 2, 0},
        {"a name beginning \"<*\"", 1, "<*b", typeid(EConvertError), "'Blank.wav' is not a valid integer value", 1, 1,
         "Cannot open file <*sam1"},
        {"cut after a marker", 3, nullptr, typeid(Exception), "List index out of bounds (3)", 2, 0},
        {"a frequency not a number", 2 + 5 * 2 + 2, "fast", typeid(EConvertError),
         "'fast' is not a valid integer value", 2, 3},
        {"a pan not a number", 2 + 5 * 4 + 4, "left", typeid(EConvertError), "'left' is not a valid integer value", 2,
         5},
        {"three lines for the last slot", 2 + 5 * 31 + 3, nullptr, typeid(Exception), "List index out of bounds (160)",
         2, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = good;
        if (c.text)
            lines[c.line] = c.text;
        else
            lines.resize(c.line);
        // The damaged lines are also written to bad.sng, so the program opens the same text the
        // model reads.
        folder.write("bad.sng", joinLinesCrLf(lines));

        music::SongFile read;
        // slotsRead counts the slot at fault, so a frequency failure in slot 3 leaves three slots.
        test::expectError([&] { music::readSongFile(lines, read); }, c.error, c.message);
        if (c.openMessage)
            test::expectError<EFOpenError>([&] { open("bad.sng"); }, c.openMessage);
        else
            test::expectError([&] { open("bad.sng"); }, c.error, c.message);
        EXPECT_EQ(read.playList.entries.size(), c.itemsRead);
        // The program's play list keeps exactly the names read before the failure.
        EXPECT_EQ(s->SongList.count(), static_cast<int>(c.itemsRead)) << "the program keeps the names read";
        ASSERT_EQ(read.sampleSlots.size(), c.slotsRead);
        if (c.openMessage) {
            // The slot at fault keeps its file and has no frequency.
            EXPECT_EQ(read.sampleSlots.back().file, "<*sam1") << "the file a caller opens first";
            EXPECT_FALSE(read.sampleSlots.back().frequency);
        }
    }
}

} // namespace
} // namespace dt
