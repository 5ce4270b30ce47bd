#include "Journey.h"
#include "KitsToImport.h"

#include "kits/KitMaker.h"
#include "kits/KitMakerView.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dt {
namespace {

struct Sound {
    std::string name;
    int peak;
};

// Kits of other programs brought into the kit maker by its "Import kit..."
// button and by a drop, saved, loaded with Setup > Drum Kit Library and
// heard from the grid.
class KitImportJourney : public test::Journey {
protected:
    KitMakerView& openKitMaker()
    {
        dialogs.answers.push_back(UserDialogs::Answer::No);
        chooseMenu("View", "Kit Maker");
        auto& maker = view<KitMakerView>();
        EXPECT_TRUE(waitFor([&] { return maker.isVisible(); }));
        return maker;
    }

    // The names the kit maker's rows show, top to bottom.
    static std::vector<std::string> rowNames(KitMakerView& maker)
    {
        std::vector<std::string> names;
        for (auto* edit : maker.findChildren<QLineEdit*>())
            names.push_back(edit->text().toStdString());
        return names;
    }

    // Saves the kit being made, loads it as the kit and plays each sound
    // from the grid: a click on a cell previews the sound as it is.
    void saveLoadAndHear(KitMakerView& maker, const std::string& file, const std::vector<Sound>& sounds)
    {
        dialogs.saveAnswers.push_back(folder.file(file));
        click(part(maker, "ToolButton7"));
        ASSERT_TRUE(folder.exists(file)) << dialogs.lastError();
        dialogs.openAnswers.push_back(folder.file(file));
        chooseMenu("Setup", "Drum Kit Library");
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        for (size_t i = 0; i < sounds.size(); ++i) {
            pickInstrument(sounds[i].name);
            heard.clear();
            clickCell(1, 2 + static_cast<int>(i));
            ASSERT_TRUE(waitFor([&] { return !heard.hits().empty(); })) << sounds[i].name;
            wait(100);
            const auto hits = heard.hits();
            ASSERT_EQ(hits.size(), 1u) << sounds[i].name;
            EXPECT_EQ(hits[0].peak, sounds[i].peak) << sounds[i].name;
        }
    }
};

TEST_F(KitImportJourney, TheImportButtonBringsAHydrogenKitToPlay)
{
    test::writeHydrogenKit(folder.file("hk"));
    KitMakerView& maker = openKitMaker();
    auto* import = part<QToolButton>(maker, "ToolButton9");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "Import kit...");
    dialogs.openAnswers.push_back(folder.file("hk/drumkit.xml"));
    click(import);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    ASSERT_FALSE(dialogs.openRequests.empty());
    EXPECT_EQ(dialogs.openRequests.back().title, "Import kit");
    EXPECT_EQ(rowNames(maker), (std::vector<std::string>{"Kick", "Snare drum", "Snare dru2", "Hat"}));
    EXPECT_NE(dialogs.messages.back().text.find("Snare drum of great renown -> Snare drum"), std::string::npos)
        << "the renames are listed";
    saveLoadAndHear(maker, "hydrogen.dxg",
                    {{"Kick", 12000}, {"Snare drum", 9000}, {"Snare dru2", 7000}, {"Hat", 5000}});
}

TEST_F(KitImportJourney, AnSfzKitDroppedOnTheKitMakerReplacesItsRows)
{
    test::writeSfzKit(folder.file("sfz"));
    folder.write("broken.sfz", std::string("<region> key=36 sample=../../gone.wav\n"));
    KitMakerView& maker = openKitMaker();
    const auto before = rowNames(maker);
    ASSERT_EQ(before.size(), 16u);

    dropFiles(&maker, {folder.file("broken.sfz")});
    EXPECT_EQ(dialogs.lastError(),
              folder.file("broken.sfz") + ", line 1: the sample ../../gone.wav lies outside the kit's folder");
    EXPECT_EQ(rowNames(maker), before) << "a kit that cannot be imported leaves the rows";
    dialogs.errors.clear();

    dropFiles(&maker, {folder.file("sfz/kit.sfz")});
    EXPECT_EQ(rowNames(maker), (std::vector<std::string>{"Kick", "Side Stick", "Snare"}));
    saveLoadAndHear(maker, "sfz.dxg", {{"Kick", 12000}, {"Side Stick", 9000}, {"Snare", 9000}});
}

TEST_F(KitImportJourney, AHydrogenKitsFolderDroppedOnTheKitMakerIsImported)
{
    test::writeHydrogenKit(folder.file("hk"));
    KitMakerView& maker = openKitMaker();
    dropFiles(&maker, {folder.file("hk")});
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(rowNames(maker), (std::vector<std::string>{"Kick", "Snare drum", "Snare dru2", "Hat"}));
}

// The main window hands a kit dropped on it, as the command line and a
// second start do, to the kit maker.
TEST_F(KitImportJourney, AKitDroppedOnTheMainWindowOpensInTheKitMaker)
{
    test::writeSfzKit(folder.file("sfz"));
    dropFiles(&mainWindow(), {folder.file("sfz/kit.sfz")});
    auto& maker = view<KitMakerView>();
    ASSERT_TRUE(waitFor([&] { return maker.isVisible(); })) << dialogs.lastError();
    EXPECT_EQ(rowNames(maker), (std::vector<std::string>{"Kick", "Side Stick", "Snare"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

} // namespace
} // namespace dt
