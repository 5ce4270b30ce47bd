#include "Expect.h"
#include "PrivateDataHome.h"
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

#include <filesystem>

namespace dt {
namespace {

using test::kitName;

class Patterns : public test::ProgramTest {
protected:
    // Deleted and replaced patterns go to a trash of the test's own.
    test::PrivateDataHome dataHome;
    // Sets the pattern name field, which saving uses as the file's name.
    void name(const std::string& text) { s->Edit2.setText(text); }
    std::vector<std::string> lines(const std::string& file) { return readLines(folder.file(file)); }
    // Loads a pattern the way a click in the play list does: list it, select it and run the
    // mouse-down handler.
    void load(const std::string& pattern)
    {
        s->SongList.add(pattern);
        s->SongList.setItemIndex(s->SongList.indexOf(pattern));
        s->SongListMouseDown();
    }
    // A pattern file as the program writes it, with a few lines replaced.
    std::vector<std::string> savedLines(const std::string& pattern)
    {
        name(pattern);
        s->BitBtn6Click();
        return lines(pattern + ".pat");
    }
    void writeLines(const std::string& file, const std::vector<std::string>& content)
    {
        folder.write(file, joinLinesCrLf(content));
    }
    // As the play list's view runs it: through the guard.
    bool loadGuarded(const std::string& pattern)
    {
        return guarded(dialogs, [&] { load(pattern); });
    }
    // Slot i's audio stream in the slot bank.
    TAudioFileStream& slot(int i) { return program.forms.slotBank->stream(i); }
    // A sound file of its own length, so that slots holding it can be told apart.
    std::string writeSound(const std::string& file, int frames)
    {
        TWave wave;
        // A 16-bit mono frame is 2 bytes, so 2 * frames bytes, each 3, make a sound that is frames
        // long.
        wave.SetPCM(44100, 16, 1, std::vector<uint8_t>(2 * static_cast<size_t>(frames), 3));
        wave.SaveToFile(folder.file(file));
        return folder.file(file);
    }
    // The line of a pattern file (16 steps) holding slot i's file name; its
    // frequency follows.
    static size_t slotLine(int i) { return 135 + 2 * static_cast<size_t>(i - 1); }
};

TEST_F(Patterns, ASixteenStepPatternIs199Lines)
{
    s->StringGrid1.setCell(1, 2, kitName("Kick"));
    s->Loop.setValue(3);
    name("a");
    s->BitBtn6Click();
    const std::string bytes = folder.read("a.pat");
    const auto saved = lines("a.pat");
    ASSERT_EQ(saved.size(), 199u);
    EXPECT_EQ(saved[0], "a");
    EXPECT_EQ(saved[2], "16");
    EXPECT_EQ(saved[15], kitName("Kick"));
    EXPECT_EQ(saved[133], "60");
    EXPECT_EQ(saved[134], "3");
    EXPECT_EQ(saved[135], "Blank.wav");
    // The last line also ends in CRLF.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(s->SongList.items(), std::vector<std::string>{"a"});
    EXPECT_EQ(s->MusicLib.items(), std::vector<std::string>{"a"});
}

TEST_F(Patterns, SavingAgainRewritesTheFileButNotTheLists)
{
    folder.write("c.pat", "");
    s->MusicLib.add("b");
    s->MusicLib.add("d");
    name("c");
    s->BitBtn6Click();
    s->StringGrid1.setCell(3, 4, "Sample2");
    s->BitBtn6Click();
    EXPECT_EQ(s->SongList.items(), std::vector<std::string>{"c"});
    // The library keeps its names sorted, so c goes between b and d.
    EXPECT_EQ(s->MusicLib.items(), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(lines("c.pat")[7 * 4 + 3], "Sample2");
}

TEST_F(Patterns, SavingWithoutANameAsksForOne)
{
    name("");
    s->BitBtn6Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Name of pattern?");
    EXPECT_EQ(dialogs.messages[0].caption, "NAME");
    EXPECT_TRUE(s->SongList.items().empty());
}

TEST_F(Patterns, NamesThatLeaveTheWorkingFolderAreRefused)
{
    for (const std::string& bad :
         std::vector<std::string>{"../escape", "sub/dir", "back\\slash", "..", ".", std::string("nul\0x", 5)}) {
        name(bad);
        EXPECT_THROW(s->BitBtn6Click(), EInvalidName) << bad;
        s->SongList.clear();
        s->SongList.add(bad);
        s->SongList.setItemIndex(0);
        // Loading the same name is refused too.
        EXPECT_THROW(s->SongListMouseDown(), EInvalidName) << bad;
    }
    EXPECT_TRUE(s->MusicLib.items().empty());
}

TEST_F(Patterns, LoadingRestoresGridTempoLoopsAndName)
{
    s->TimeBar.setText("8  | 4");
    s->TimeBarChange();
    s->BitBtn13Click();
    s->StringGrid1.setCell(2, 3, kitName("Snare"));
    s->Delay.SetValue(48);
    s->Loop.setValue(4);
    savedLines("groove");

    s->BitBtn7Click(); // clear
    s->Delay.SetValue(60);
    s->TimeBar.setText("32 | 8 ");
    s->TimeBarChange();
    s->BitBtn13Click();
    s->StringGrid1.setCell(1, 30, "Sample9");
    EXPECT_TRUE(loadGuarded("groove"));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    // The grid gets back the 10 rows it had when saved, not the size set since.
    EXPECT_EQ(s->StringGrid1.rowCount(), 10);
    EXPECT_EQ(s->StringGrid1.cell(2, 3), kitName("Snare"));
    EXPECT_EQ(s->StringGrid1.cell(1, 30), "Sample9") << "rows past the pattern stay in the store";
    EXPECT_EQ(s->Delay.Value(), 48);
    EXPECT_EQ(s->StepInterval, 96);
    EXPECT_EQ(s->Label6.caption(), "150");
    EXPECT_EQ(s->Loop.value(), 4);
    EXPECT_EQ(s->Edit2.text(), "groove");
}

TEST_F(Patterns, AnUpperCaseExtensionIsTheSamePattern)
{
    s->Delay.SetValue(48);
    savedLines("loud");
    // Only the extension's letter case differs from the name the program writes.
    std::filesystem::rename(folder.file("loud.pat"), folder.file("loud.PAT"));
    s->Delay.SetValue(60);
    EXPECT_TRUE(loadGuarded("loud"));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(s->Delay.Value(), 48);
    s->BitBtn6Click();
    EXPECT_TRUE(folder.exists("loud.PAT"));
    EXPECT_FALSE(folder.exists("loud.pat")) << "saved beside the listed file instead of over it";
}

TEST_F(Patterns, WrittenFilesReadBackAndWriteTheSameBytes)
{
    s->StringGrid1.setCell(6, 17, "Sample32");
    s->StringGrid1.setCell(0, 18, "leftover"); // the extra row N + 2
    savedLines("same");
    const std::string first = folder.read("same.pat");
    s->BitBtn7Click();
    load("same");
    s->BitBtn6Click();
    // Loading and then saving again must reproduce the file byte for byte, leftover row included.
    EXPECT_EQ(folder.read("same.pat"), first);
}

TEST_F(Patterns, BlankSlotLinesLeaveSlotsAsTheyWere)
{
    auto pattern = savedLines("slots");
    folder.write("tone.wav", test::blankWav());
    TAudioFileStream& slot3 = program.forms.slotBank->stream(3);
    slot3.SetFileName(folder.file("tone.wav"));
    load("slots");
    EXPECT_EQ(slot3.FileName(), folder.file("tone.wav"));

    // Slot 5's file and frequency lines, as slotLine(5) and the line after it give.
    pattern[135 + 2 * 4] = folder.file("tone.wav");
    pattern[136 + 2 * 4] = "22050";
    writeLines("slots.pat", pattern);
    load("slots");
    TAudioFileStream& slot5 = program.forms.slotBank->stream(5);
    EXPECT_EQ(slot5.FileName(), folder.file("tone.wav"));
    EXPECT_EQ(slot5.Frequency(), 22050);
    EXPECT_EQ(program.forms.slotBank->slot(5).baseFrequency, 22050);
    // SampleButtons counts from 0, so [4] is slot 5; its caption is the file's stem.
    EXPECT_EQ(program.forms.Samples->SampleButtons[4].caption(), "tone");
    EXPECT_TRUE(program.forms.MainForm->FrequencyTrackBar.enabled());
}

TEST_F(Patterns, DamagedFilesGiveTheirMessageAndKeepTheGrid)
{
    const auto good = savedLines("p");
    s->StringGrid1.setCell(1, 2, "Sample1");
    const struct {
        const char* what;
        size_t line; // replaced, or the cut position when text is null
        const char* text;
        const std::type_info& error;
        const char* message;
        bool gridChanges;
    } cases[] = {
        {"length not a number", 2, "x", typeid(EConvertError), "'x' is not a valid integer value", false},
        {"length -5", 2, "-5", typeid(EConvertError), "Pattern length -5 is outside 1 to 64 steps", false},
        {"length 0", 2, "0", typeid(EConvertError), "Pattern length 0 is outside 1 to 64 steps", false},
        {"length 65", 2, "65", typeid(EConvertError), "Pattern length 65 is outside 1 to 64 steps", false},
        {"length 100000", 2, "100000", typeid(EConvertError), "Pattern length 100000 is outside 1 to 64 steps", false},
        {"cut in the grid", 60, nullptr, typeid(Exception), "List index out of bounds (132)", false},
        {"tempo not a number", 133, "fast", typeid(EConvertError), "'fast' is not a valid integer value", true},
        {"loops not a number", 134, "", typeid(EConvertError), "'' is not a valid integer value", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good file, with one line replaced or the file cut to c.line
        // lines.
        auto damaged = good;
        if (c.text)
            damaged[c.line] = c.text;
        else
            damaged.resize(c.line);
        writeLines("p.pat", damaged);
        // Sample1 is put back before each load, so the check can tell whether the grid was
        // replaced.
        s->StringGrid1.setCell(1, 2, "Sample1");
        dialogs.errors.clear();
        test::expectError([&] { load("p"); }, c.error, c.message);
        // Errors in the length, or a grid cut short, come before the grid is replaced, so Sample1
        // stays. Tempo and loop errors come after, when the file's empty cell has already replaced
        // it.
        EXPECT_EQ(s->StringGrid1.cell(1, 2), c.gridChanges ? "" : "Sample1");
    }
}

TEST_F(Patterns, AShortSlotSectionLoadsWhatIsThere)
{
    auto pattern = savedLines("short");
    pattern[slotLine(1)] = writeSound("one.wav", 100);
    pattern[slotLine(1) + 1] = "22050";
    pattern[slotLine(2)] = writeSound("two.wav", 200);
    pattern[slotLine(2) + 1] = "11025";
    pattern[slotLine(3)] = writeSound("three.wav", 300);
    // The file ends just before slot 3's file line, so slots 1 and 2 load and slot 3 is never
    // reached.
    pattern.resize(slotLine(3)); // ends before slot 3
    writeLines("short.pat", pattern);
    const std::string kept = writeSound("kept.wav", 400);
    slot(3).SetFileName(kept);
    s->Loop.setValue(7);
    EXPECT_TRUE(loadGuarded("short"));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(s->Loop.value(), 1);
    EXPECT_EQ(slot(1).FileName(), folder.file("one.wav"));
    EXPECT_EQ(slot(1).Frequency(), 22050);
    EXPECT_EQ(program.forms.slotBank->slot(1).baseFrequency, 22050);
    EXPECT_EQ(slot(2).FileName(), folder.file("two.wav"));
    EXPECT_EQ(slot(2).Frequency(), 11025);
    EXPECT_EQ(program.forms.Samples->SampleButtons[1].caption(), "two");
    EXPECT_EQ(slot(3).FileName(), kept) << "a slot the file does not reach was changed";
    EXPECT_EQ(s->Edit2.text(), "short");
}

// The sample of slot 2 is gone: the grid, tempo, loops and slot 1 are
// loaded, slot 2 is left holding no file (not the one it had), and nothing
// after it is read.
TEST_F(Patterns, AMissingSampleStopsTheLoadAfterTheGridAndEarlierSlots)
{
    auto pattern = savedLines("gone");
    pattern[15] = kitName("Snare"); // step 1, channel 1
    pattern[133] = "48";
    pattern[134] = "3";
    pattern[slotLine(1)] = writeSound("one.wav", 100);
    pattern[slotLine(1) + 1] = "22050";
    pattern[slotLine(2)] = folder.file("gone.wav");
    pattern[slotLine(2) + 1] = "11025";
    pattern[slotLine(3)] = writeSound("three.wav", 300);
    pattern[slotLine(3) + 1] = "32000";
    writeLines("gone.pat", pattern);
    const std::string held = writeSound("kept.wav", 400);
    // Slot 2 holds a file before the load, to show that the load empties it rather than keeping
    // it.
    slot(2).SetFileName(held);
    s->BitBtn7Click();

    EXPECT_FALSE(loadGuarded("gone"));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // Only one error is shown, and it names the missing file.
    EXPECT_EQ(dialogs.errors[0], "Cannot open file " + folder.file("gone.wav"));
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Snare"));
    EXPECT_EQ(s->Delay.Value(), 48);
    EXPECT_EQ(s->Loop.value(), 3);
    EXPECT_EQ(slot(1).FileName(), folder.file("one.wav"));
    EXPECT_EQ(slot(1).Frequency(), 22050);
    EXPECT_EQ(slot(2).FileName(), "");
    EXPECT_EQ(slot(3).FileName(), "Blank.wav") << "the load went on past the missing sample";
}

TEST_F(Patterns, DeletingAPatternAsksThenRemovesEverywhere)
{
    for (const char* n : {"alpha", "beta", "gamma"}) {
        name(n);
        s->BitBtn6Click();
    }
    s->SongList.add("beta");
    s->MusicLib.setItemIndex(0);
    // With row 0 selected, the bin does nothing and asks nothing.
    s->LibBinClick();
    EXPECT_TRUE(dialogs.messages.empty()) << "the first entry cannot be deleted";

    s->MusicLib.setItemIndex(1);
    // Cancel keeps the pattern.
    dialogs.answers.push_back(UserDialogs::Answer::Cancel);
    s->LibBinClick();
    EXPECT_EQ(s->MusicLib.count(), 3);

    s->MusicLib.setItemIndex(1);
    // Asked again, the click deletes beta from both lists and removes beta.pat.
    s->LibBinClick();
    EXPECT_EQ(dialogs.messages.back().caption, "!Are you sure you wish to delete?");
    EXPECT_EQ(s->MusicLib.items(), (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_EQ(s->SongList.items(), (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_FALSE(folder.exists("beta.pat"));
}

TEST_F(Patterns, ClearingKeepsLabelsHeaderTempoAndSamples)
{
    s->StringGrid1.setCell(1, 2, kitName("Kick"));
    s->StringGrid1.setCell(6, 66, "Sample1");
    s->Edit2.setText("x");
    s->Loop.setValue(5);
    s->Delay.SetValue(100);
    // Clearing empties every cell, even (6, 66), and the name. It keeps the step labels, the 18
    // rows and the tempo, and it sets the loop count back to 1.
    s->BitBtn7Click();
    EXPECT_EQ(s->StringGrid1.cell(1, 2), "");
    EXPECT_EQ(s->StringGrid1.cell(6, 66), "");
    EXPECT_EQ(s->StringGrid1.cell(0, 0), "");
    EXPECT_EQ(s->Edit2.text(), "");
    EXPECT_EQ(s->StringGrid1.cell(1, 0), "Length:"); // the step labels: PatternGridTest
    EXPECT_EQ(s->StringGrid1.rowCount(), 18);
    EXPECT_EQ(s->Loop.value(), 1);
    EXPECT_EQ(s->Delay.Value(), 100);
}

// Typed into the spin box or read from a pattern file, a loop count below
// one becomes one; the count shown before does not matter.
TEST_F(Patterns, LoopsBelowOneBecomeOne)
{
    const struct {
        int typed;
        int shown;
    } typed[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}};
    for (const auto& c : typed) {
        // Starting from 5 each time shows that the result does not depend on the value shown
        // before.
        s->Loop.setValue(5);
        s->Loop.setValue(c.typed);
        EXPECT_EQ(s->Loop.value(), c.shown) << c.typed;
    }
    const auto good = savedLines("loops");
    for (const char* line : {"0", "-3"}) {
        auto pattern = good;
        pattern[134] = line;
        writeLines("loops.pat", pattern);
        s->Loop.setValue(5);
        EXPECT_TRUE(loadGuarded("loops")) << dialogs.lastError();
        EXPECT_EQ(s->Loop.value(), 1) << "loop line " << line;
    }
}

} // namespace
} // namespace dt
