#include "Journey.h"

#include "render/RenderWindow.h"
#include "render/RenderWindowView.h"
#include "ui/SequenceView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

using test::kitName;

class LibraryJourney : public test::Journey {
protected:
    // A four-step pattern with one instrument on its first step.
    void makePattern(const std::string& name, const std::string& instrument)
    {
        chooseMenu("Edit", "Clear Pattern");
        chooseLength("4  | 4");
        pickInstrument(instrument);
        clickCell(1, 2);
        saveAs(name);
    }
};

TEST_F(LibraryJourney, ClickingAPlayListItemLoadsItsPatternAndThatIsWhatPlays)
{
    makePattern("A", "Snare");
    makePattern("B", "Kick");
    ASSERT_TRUE(folder.exists("A.pat"));
    ASSERT_TRUE(folder.exists("B.pat"));
    EXPECT_EQ(items(library()), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"A", "B"})) << "a new pattern joins the play list";

    click(playList(), listItemPoint(playList(), "A"));
    EXPECT_EQ(s->Edit2.text(), "A");
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Snare"));
    EXPECT_EQ(s->SongList.itemIndex(), 0);
    wait(100);
    heard.clear();
    click(button("BitBtn3"));
    ASSERT_TRUE(waitFor([&] { return s->BitBtn3.enabled(); }, 5000));
    wait(100);
    EXPECT_EQ(heardInstruments(), (std::vector<std::string>{"Snare"}));

    // The arrows and "take off" act on the item the click selected.
    click(playList(), listItemPoint(playList(), "B"));
    click(part(mainWindow(), "UpDown1Up"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"B", "A"}));
    click(playList(), listItemPoint(playList(), "A"));
    click(button("BitBtn2"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(LibraryJourney, DoubleClickingAnUnselectedLibraryItemAddsIt)
{
    makePattern("First", "Clap");
    makePattern("Second", "Ride");
    chooseMenu("Edit", "Clear List");
    ASSERT_TRUE(items(playList()).empty());
    ASSERT_EQ(library()->currentRow(), -1) << "no library item is selected";
    doubleClick(library(), listItemPoint(library(), "First"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"First"}));
    doubleClick(library(), listItemPoint(library(), "Second"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(LibraryJourney, ASongSavedOpenedAgainAndRenderedIsTheCommandLinesRender)
{
    makePattern("Verse", "Snare");
    makePattern("Chorus", "Kick");
    doubleClick(library(), listItemPoint(library(), "Verse"));
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Verse", "Chorus", "Verse"}));
    dialogs.saveAnswers.push_back(folder.file("song.sng"));
    chooseMenu("File", "Save Song");
    ASSERT_TRUE(folder.exists("song.sng"));

    chooseMenu("File", "New Song");
    EXPECT_TRUE(items(playList()).empty());
    dialogs.openAnswers.push_back(folder.file("song.sng"));
    chooseMenu("File", "Open Song");
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Verse", "Chorus", "Verse"}));

    dialogs.saveAnswers.push_back(folder.file("song.wav"));
    chooseMenu("File", "Rendor song to wave");
    ASSERT_TRUE(waitFor([&] { return folder.exists("song.wav") && s->BitBtn10.enabled(); }, 20000))
        << dialogs.lastError() << " " << dialogs.saveRequests.size() << " " << dialogs.messages.size();
    wait(200);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();

    QProcess cli;
    cli.setWorkingDirectory(QString::fromStdString(folder.path()));
    cli.start(QStringLiteral(DRUMTIDE_RENDER_CLI), {"song.sng", "cli.wav"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string program = folder.read("song.wav");
    EXPECT_GT(program.size(), 44u);
    EXPECT_TRUE(program == folder.read("cli.wav")) << "the program's render differs from drumtide-render's";
}

} // namespace
} // namespace dt
