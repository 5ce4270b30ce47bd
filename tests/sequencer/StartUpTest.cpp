/*
 * Starts the whole program in a scratch working folder and checks what start-up leaves behind: the
 * sequencer grid and its defaults, the music library, the kit and sample lists, the blank slot
 * files, the pans and colours read from Panning.dat, and the windows it makes. StartedProgram
 * builds a Program on ScriptedDialogs and runs CreateForms in its constructor, so each test's
 * WorkingFolder must exist before it, because start-up reads and writes that folder. Errors shown
 * during start-up are collected by the dialogs and checked afterwards.
 */
#include "ScriptedDialogs.h"
#include "WorkingFolder.h"

#include "app/GridColor.h"
#include "app/IntroScreen.h"
#include "app/Options.h"
#include "app/Program.h"
#include "kits/KitList.h"
#include "kits/KitMaker.h"
#include "render/RenderWindow.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "sequencer/Sequencer.h"
#include "sound/DXSound.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

using test::ScriptedDialogs;
using test::WorkingFolder;

// dialogs is declared before program so that it is already built when program is made from it; the
// whole start-up then runs inside this constructor.
struct StartedProgram {
    ScriptedDialogs dialogs;
    Program program{dialogs, 1024, 768};
    TSequence& sequence() { return *program.forms.Sequence; }
    StartedProgram() { program.CreateForms(); }
};

TEST(StartUp, FreshFolderShowsTheSixteenStepGrid)
{
    WorkingFolder folder;
    // Only the two .pat files should reach MusicLib, listed without their extension and with
    // letter case kept; notes.txt must be left out.
    folder.write("a.pat", "");
    folder.write("B.pat", "");
    folder.write("notes.txt", "");
    StartedProgram started;
    TSequence& s = started.sequence();

    EXPECT_TRUE(started.dialogs.errors.empty()) << started.dialogs.lastError();
    const auto& grid = s.StringGrid1;
    EXPECT_EQ(grid.rowCount(), 18);
    EXPECT_EQ(grid.cell(1, 0), "Length:");
    EXPECT_EQ(grid.cell(2, 0), "16");
    EXPECT_EQ(grid.cell(3, 0), "Time:");
    EXPECT_EQ(grid.cell(4, 0), "4");
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(grid.cell(c, 1), "Channel:" + std::to_string(c));
    // Its step labels: PatternGridTest's StepLabelsCountWithinTheTime.

    EXPECT_EQ(s.Label6.caption(), "120");
    // StepInterval, the timer's interval and the 120 in Label6 agree, and StepDelay is half of
    // that interval.
    EXPECT_EQ(s.StepDelay, 60);
    EXPECT_EQ(s.StepInterval, 120);
    EXPECT_EQ(s.DXTimer1.Interval(), 120);
    EXPECT_EQ(s.Loop.value(), 1);
    EXPECT_EQ(s.MusicLib.items(), (std::vector<std::string>{"a", "B"}));
    EXPECT_TRUE(s.MusicLib.sorted());
    EXPECT_EQ(s.WorkingFolder, std::filesystem::current_path().string());

    EXPECT_EQ(s.KitLastIndex, 16);
    // 17 kit entries, which are a blank at index 0 and then the kit sounds up to KitLastIndex 16,
    // are followed by 32 sample slots, from Sample1 at index 17 to Sample32 at index 48.
    ASSERT_EQ(s.ComboBox1.count(), 17 + 32);
    EXPECT_EQ(s.ComboBox1.item(0), "");
    EXPECT_EQ(s.ComboBox1.item(1), "Kick      [ ]");
    EXPECT_EQ(s.ComboBox1.item(17), "Sample1");
    EXPECT_EQ(s.ComboBox1.item(48), "Sample32");
    EXPECT_TRUE(s.DXSound1->Initialized());
    EXPECT_FALSE(s.FirstKitLoad);
    EXPECT_EQ(s.KitFileName, "power.dxg");

    // Each of the 32 slot files under temp must be a byte-for-byte copy of Blank.wav after
    // start-up.
    const std::string blank = folder.read("Blank.wav");
    for (int n = 1; n <= 32; ++n)
        EXPECT_EQ(folder.read("temp/sample" + std::to_string(n) + ".wav"), blank) << n;
}

TEST(StartUp, SlotFilesAreResetEvenWhenStale)
{
    WorkingFolder folder;
    // A slot file left from an earlier run is overwritten, not kept.
    folder.write("temp/sample3.wav", "old sound");
    StartedProgram started;
    EXPECT_EQ(folder.read("temp/sample3.wav"), folder.read("Blank.wav"));
}

TEST(StartUp, PansAndColoursComeFromTheSettingsFile)
{
    WorkingFolder folder;
    // The test expects the third and fifth pan values on Snare and ClsHiat, while the zeros leave
    // Kick centred; the two numbers after the list become the grid's background and font colours.
    folder.write("Panning.dat", test::panningFile({0, 0, -2000, 0, 1500}, 0x112233, 0x445566));
    StartedProgram started;
    TSequence& s = started.sequence();
    auto& kit = s.DXWaveList1.Items();
    EXPECT_EQ(kit.Find(test::kitName("Snare")).Pan(), -2000);
    EXPECT_EQ(kit.Find(test::kitName("ClsHiat")).Pan(), 1500);
    EXPECT_EQ(kit.Find(test::kitName("Kick")).Pan(), 0);
    EXPECT_EQ(s.StringGrid1.color(), 0x112233);
    EXPECT_EQ(s.StringGrid1.fontColor(), 0x445566);
}

TEST(StartUp, MissingKitStopsBeforeTheGridIsLaidOut)
{
    WorkingFolder folder;
    // Without the kit file, start-up shows the open error and does not lay out the grid: its cells
    // stay empty and the sound device stays closed.
    std::filesystem::remove(folder.file("power.dxg"));
    StartedProgram started;
    TSequence& s = started.sequence();
    ASSERT_FALSE(started.dialogs.errors.empty());
    EXPECT_EQ(started.dialogs.errors.front(), "Cannot open file " + folder.file("power.dxg"));
    EXPECT_EQ(s.StringGrid1.cell(0, 2), "");
    EXPECT_EQ(s.StringGrid1.cell(1, 0), "");
    EXPECT_FALSE(s.DXSound1->Initialized());
    // The other windows are still created.
    EXPECT_NE(started.program.forms.GridColor, nullptr);
}

TEST(StartUp, BadSettingsFilesStopTheSequenceWithTheirMessage)
{
    // Each case breaks Panning.dat in one way; only the start of the first error is compared,
    // because the missing-file message goes on with the path.
    const struct {
        const char* name;
        std::string contents; // empty: the file is missing
        std::string message;
    } cases[] = {
        {"missing", "", "Cannot open file "},
        {"short", "0\r\n0\r\n", "'' is not a valid integer value"},
        {"not a number", "0\r\n0\r\nleft\r\n", "'left' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkingFolder folder;
        // A stale slot file shows whether start-up got as far as resetting the slots.
        folder.write("temp/sample1.wav", "stale");
        if (c.contents.empty())
            std::filesystem::remove(folder.file("Panning.dat"));
        else
            folder.write("Panning.dat", c.contents);
        StartedProgram started;
        ASSERT_FALSE(started.dialogs.errors.empty());
        EXPECT_EQ(started.dialogs.errors.front().rfind(c.message, 0), 0u) << started.dialogs.errors.front();
        // The sequence ended at the settings: slot files were not reset.
        EXPECT_EQ(folder.read("temp/sample1.wav"), "stale");
        // The grid was already laid out when the settings failed, unlike the missing-kit case,
        // where cell(0, 2) stays empty.
        EXPECT_EQ(started.sequence().StringGrid1.cell(0, 2), "1:0*");
    }
}

TEST(StartUp, WindowsAreCreatedWithTheirCaptionsSizesAndVisibility)
{
    WorkingFolder folder;
    StartedProgram started;
    const Forms& f = started.program.forms;
    // Only Sequence, Kit_List and Samples are expected to start visible.
    const struct {
        const TForm* form;
        const char* caption;
        int width, height;
        bool visible;
    } windows[] = {
        {f.Sequence, "Drumtide Pro v6.0", 541, 501, true},
        {f.MainForm, "Sample1", 233, 122, false},
        {f.Kit_List, "Kit List", 127, 371, true},
        {f.Form1, "Render", 313, 115, false},
        {f.Makit, "Kit maker", 223, 401, false},
        {f.IntroScreen, "IntroScreen", 452, 231, false},
        {f.Form2, "Options", 191, 106, false},
        {f.Samples, "Extra samples", 130, 365, true},
        {f.GridColor, "GridColor", 312, 210, false},
    };
    // Kit_List sits 508 to the right of the Sequence window and 68 below its top, and Samples sits
    // 92 to its left.
    EXPECT_EQ(f.Kit_List->window.left(), f.Sequence->window.left() + 508);
    EXPECT_EQ(f.Kit_List->window.top(), f.Sequence->window.top() + 68);
    EXPECT_EQ(f.Samples->window.left(), f.Sequence->window.left() - 92);
    for (const auto& w : windows) {
        EXPECT_EQ(w.form->window.caption(), w.caption);
        EXPECT_EQ(w.form->window.width(), w.width);
        EXPECT_EQ(w.form->window.height(), w.height);
        EXPECT_EQ(w.form->window.visible(), w.visible) << w.caption;
    }
}

} // namespace
} // namespace dt
