#include "ProgramTest.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

using test::kitName;

class Patterns : public test::ProgramTest {
protected:
    void name(const std::string& text) { s->Edit2.setText(text); }
    std::vector<std::string> lines(const std::string& file) { return readLines(folder.file(file)); }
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
    EXPECT_EQ(saved[14], "1:0*");
    EXPECT_EQ(saved[15], kitName("Kick"));
    EXPECT_EQ(saved[133], "60");
    EXPECT_EQ(saved[134], "3");
    EXPECT_EQ(saved[135], "Blank.wav");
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
    for (const std::string& bad : std::vector<std::string>{"../escape", "sub/dir", "back\\slash", "..", ".", std::string("nul\0x", 5)}) {
        name(bad);
        EXPECT_THROW(s->BitBtn6Click(), EInvalidName) << bad;
        s->SongList.clear();
        s->SongList.add(bad);
        s->SongList.setItemIndex(0);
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
    load("groove");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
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
    std::filesystem::rename(folder.file("loud.pat"), folder.file("loud.PAT"));
    s->Delay.SetValue(60);
    load("loud");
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
    EXPECT_EQ(folder.read("same.pat"), first);
}

TEST_F(Patterns, BlankSlotLinesLeaveSlotsAsTheyWere)
{
    auto pattern = savedLines("slots");
    folder.write("tone.wav", test::blankWav());
    TAudioFileStream& slot3 = *program.forms.MainForm->SampleStreams[3];
    slot3.SetFileName(folder.file("tone.wav"));
    load("slots");
    EXPECT_EQ(slot3.FileName(), folder.file("tone.wav"));

    pattern[135 + 2 * 4] = folder.file("tone.wav");
    pattern[136 + 2 * 4] = "22050";
    writeLines("slots.pat", pattern);
    load("slots");
    TAudioFileStream& slot5 = *program.forms.MainForm->SampleStreams[5];
    EXPECT_EQ(slot5.FileName(), folder.file("tone.wav"));
    EXPECT_EQ(slot5.Frequency(), 22050);
    EXPECT_EQ(program.forms.MainForm->BaseFrequencies[5], 22050);
    EXPECT_EQ(program.forms.Samples->SampleButtons[4].caption(), "tone");
    EXPECT_TRUE(program.forms.MainForm->FrequencyTrackBar.enabled());
}

TEST_F(Patterns, DamagedFilesGiveTheirMessageAndKeepTheGrid)
{
    const auto good = savedLines("p");
    s->StringGrid1.setCell(1, 2, "Sample1");
    const struct {
        const char* what;
        size_t line;   // replaced, or the cut position when text is null
        const char* text;
        const char* message;
        bool gridChanges;
    } cases[] = {
        {"length not a number", 2, "x", "'x' is not a valid integer value", false},
        {"length -5", 2, "-5", "Pattern length -5 is outside 1 to 64 steps", false},
        {"length 0", 2, "0", "Pattern length 0 is outside 1 to 64 steps", false},
        {"length 65", 2, "65", "Pattern length 65 is outside 1 to 64 steps", false},
        {"length 100000", 2, "100000", "Pattern length 100000 is outside 1 to 64 steps", false},
        {"cut in the grid", 60, nullptr, "List index out of bounds (132)", false},
        {"tempo not a number", 133, "fast", "'fast' is not a valid integer value", true},
        {"loops not a number", 134, "", "'' is not a valid integer value", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto damaged = good;
        if (c.text)
            damaged[c.line] = c.text;
        else
            damaged.resize(c.line);
        writeLines("p.pat", damaged);
        s->StringGrid1.setCell(1, 2, "Sample1");
        dialogs.errors.clear();
        try {
            load("p");
            ADD_FAILURE() << "loaded";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(s->StringGrid1.cell(1, 2), c.gridChanges ? "" : "Sample1");
    }
}

TEST_F(Patterns, AShortSlotSectionLoadsWhatIsThere)
{
    auto pattern = savedLines("short");
    pattern.resize(140);
    writeLines("short.pat", pattern);
    s->Loop.setValue(7);
    load("short");
    EXPECT_EQ(s->Loop.value(), 1);
}

TEST_F(Patterns, DeletingAPatternAsksThenRemovesEverywhere)
{
    for (const char* n : {"alpha", "beta", "gamma"}) {
        name(n);
        s->BitBtn6Click();
    }
    s->SongList.add("beta");
    s->MusicLib.setItemIndex(0);
    s->LibBinClick();
    EXPECT_TRUE(dialogs.messages.empty()) << "the first entry cannot be deleted";

    s->MusicLib.setItemIndex(1);
    dialogs.answers.push_back(UserDialogs::Answer::Cancel);
    s->LibBinClick();
    EXPECT_EQ(s->MusicLib.count(), 3);

    s->MusicLib.setItemIndex(1);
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
    s->BitBtn7Click();
    EXPECT_EQ(s->StringGrid1.cell(1, 2), "");
    EXPECT_EQ(s->StringGrid1.cell(6, 66), "");
    EXPECT_EQ(s->StringGrid1.cell(0, 0), "");
    EXPECT_EQ(s->Edit2.text(), "");
    EXPECT_EQ(s->StringGrid1.cell(0, 2), "1:0*");
    EXPECT_EQ(s->StringGrid1.cell(1, 0), "Length:");
    EXPECT_EQ(s->StringGrid1.rowCount(), 18);
    EXPECT_EQ(s->Loop.value(), 1);
    EXPECT_EQ(s->Delay.Value(), 100);
}

TEST_F(Patterns, LoopsBelowOneBecomeOne)
{
    for (int value : {0, -3}) {
        s->Loop.setValue(value);
        EXPECT_EQ(s->Loop.value(), 1);
    }
}

} // namespace
} // namespace dt
