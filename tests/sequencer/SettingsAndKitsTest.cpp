/*
 * Checks how a started program handles settings and kits. The fixture writes Panning.dat with
 * three pans and two colours before start-up, and settingsLines reads the file back after a close.
 * Closing writes pans and colours back in 19 CRLF lines. Choosing a kit through SoundLibrary1Click
 * carries volume and pan into the new kit by position and relabels the kit list. A cancelled,
 * missing or damaged choice leaves the current kit, its list and its sounds as they were.
 */
#include "ProgramTest.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "kits/KitList.h"
#include "sequencer/Sequencer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

using test::kitName;

class Started : public test::ProgramTest {
protected:
    void prepareFolder() override { folder.write("Panning.dat", test::panningFile({0, 0, -2000}, 0x102030, 0x405060)); }

    std::vector<std::string> settingsLines() { return readLines(folder.file("Panning.dat")); }
};

TEST_F(Started, ClosingWritesNineteenLinesOfPansAndColours)
{
    s->DXWaveList1.Items().Find(kitName("Kick")).SetPan(1200);
    s->StringGrid1.setColor(0xABCDEF);
    // After Kick's pan and the grid colour change, the file holds the new pan 1200 at entry 1, the
    // fixture's -2000 at entry 3, the grid colour at entry 17 and the fixture's second colour at
    // entry 18.
    ASSERT_TRUE(s->FormClose());
    const auto lines = settingsLines();
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], "1200");
    EXPECT_EQ(lines[3], "-2000") << "an untouched pan is written back unchanged";
    EXPECT_EQ(lines[17], std::to_string(0xABCDEF));
    EXPECT_EQ(lines[18], std::to_string(0x405060));
    EXPECT_EQ(folder.read("Panning.dat").substr(0, 3), "0\r\n");
}

// A close whose save fails is one of the writers in WriteFailureTest.

TEST_F(Started, SwitchingKitsCarriesVolumeAndPanByPosition)
{
    // Settings follow positions, not names: Kick's volume -700 goes to Bass, Short Kick's pan 300
    // to Snap, and the third position's -2000 to Hat. The instrument list then holds four entries
    // before its 32 sample entries, so Sample1 sits at index 4.
    test::writeKit(folder.file("drums.dxg"), {"Bass", "Snap", "Hat"});
    s->DXWaveList1.Items().Find(kitName("Kick")).SetVolume(-700);
    s->DXWaveList1.Items().Find(kitName("Short Kick")).SetPan(300);
    dialogs.openAnswers.push_back(folder.file("drums.dxg"));
    // Through the guard, as the menu's view runs it.
    ASSERT_TRUE(guarded(dialogs, [&] { s->SoundLibrary1Click(); }));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(dialogs.openRequests.back().filter, "dxg|*.dxg");
    EXPECT_EQ(dialogs.openRequests.back().folder, s->WorkingFolder);
    EXPECT_EQ(s->KitFileName, "drums.dxg");
    EXPECT_EQ(s->KitLastIndex, 3);
    EXPECT_EQ(s->ComboBox1.count(), 4 + 32);
    EXPECT_EQ(s->ComboBox1.item(4), "Sample1");
    auto& kit = s->DXWaveList1.Items();
    EXPECT_EQ(kit.Find(kitName("Bass")).Volume(), -700);
    EXPECT_EQ(kit.Find(kitName("Snap")).Pan(), 300);
    EXPECT_EQ(kit.Find(kitName("Hat")).Pan(), -2000);
    const TKit_List& list = *program.forms.Kit_List;
    // The kit list takes the file's stem as its title and the kit's three names as labels.
    EXPECT_EQ(list.window.caption(), "drums-Kit List");
    ASSERT_EQ(list.Labels.size(), 3u);
    EXPECT_EQ(list.Labels[0]->caption(), "Bass");
}

TEST_F(Started, CancellingOrChoosingTheBareExtensionChangesNothing)
{
    for (const auto& answer :
         {std::optional<std::string>(), std::optional<std::string>(".dxg"), std::optional<std::string>("")}) {
        // A cancelled dialog, the bare extension and an empty name each return without error:
        // three requests, and power.dxg with its 16 sounds still in place.
        dialogs.openAnswers.push_back(answer);
        EXPECT_TRUE(guarded(dialogs, [&] { s->SoundLibrary1Click(); }));
    }
    EXPECT_EQ(dialogs.openRequests.size(), 3u);
    EXPECT_EQ(s->KitFileName, "power.dxg");
    EXPECT_EQ(s->KitLastIndex, 16);
    EXPECT_EQ(program.forms.Kit_List->Labels.size(), 16u);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(Started, AMissingKitLeavesTheCurrentOneInPlace)
{
    // A missing file throws EFOpenError and keeps the 16 sounds, the 17 list entries and the plain
    // caption.
    dialogs.openAnswers.push_back(folder.file("gone.dxg"));
    EXPECT_THROW(s->SoundLibrary1Click(), EFOpenError);
    EXPECT_EQ(s->KitLastIndex, 16);
    EXPECT_EQ(s->DXWaveList1.Items().Count(), 17);
    EXPECT_EQ(program.forms.Kit_List->window.caption(), "Kit List");
}

// The kit is read whole before it replaces the current one: the kit list,
// the instrument list and the sounds all stay as they were.
TEST_F(Started, ADamagedKitLeavesTheKitListedAndPlaying)
{
    const TKit_List& list = *program.forms.Kit_List;
    const std::string caption = list.window.caption();
    // A short file that the reader rejects with EFilerError.
    folder.write("bad.dxg", std::string("\xFF\x0A\x00junk", 6));
    dialogs.openAnswers.push_back(folder.file("bad.dxg"));
    EXPECT_THROW(s->SoundLibrary1Click(), EFilerError);
    EXPECT_EQ(s->KitLastIndex, 16);
    EXPECT_EQ(s->ComboBox1.count(), 17 + 32);
    EXPECT_EQ(s->ComboBox1.item(16), kitName("Shaker"));
    EXPECT_EQ(s->DXWaveList1.Items().Count(), 17);
    EXPECT_EQ(s->DXWaveList1.Items().Find(kitName("Snare")).Wave().Size(), 128);
    ASSERT_EQ(list.Labels.size(), 16u) << "the kit list was emptied";
    EXPECT_EQ(list.Labels[0]->caption(), "Kick");
    EXPECT_EQ(list.Labels[15]->caption(), "Shaker");
    EXPECT_EQ(list.window.caption(), caption);
}

TEST_F(Started, SmallerKitsLoadAtStartUpAndCloseCleanly)
{
    // A second Program started on the same folder loads a two-sound power.dxg. Closing it still
    // writes 19 lines, and entry 3 becomes 0 where the fixture had -2000.
    test::writeKit(folder.file("power.dxg"), {"Bass", "Snap"});
    test::ScriptedDialogs otherDialogs;
    Program other(otherDialogs, 1024, 768);
    other.CreateForms();
    EXPECT_TRUE(otherDialogs.errors.empty()) << otherDialogs.lastError();
    EXPECT_EQ(other.forms.Sequence->KitLastIndex, 2);
    ASSERT_TRUE(other.forms.Sequence->FormClose());
    const auto lines = settingsLines();
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[3], "0");
}

} // namespace
} // namespace dt
