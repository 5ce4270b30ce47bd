/*
 * Drives the program's window through the Journey fixture to test the pattern library, the play
 * list and songs. makePattern builds and saves a one-cell pattern, and most tests start from two
 * of these. The tests then click list entries, play, delete and save over patterns, and check what
 * was loaded and heard. They also check the trash entries a deletion leaves under the private data
 * home, and the error messages raised. The last test saves a song, opens it again, renders it from
 * the menu and compares the file byte for byte with the command-line renderer's output.
 */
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
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace dt {
namespace {

using test::kitName;

class LibraryJourney : public test::Journey {
protected:
    // A four-step pattern with one instrument on its first step.
    void makePattern(const std::string& name, const std::string& instrument)
    {
        // Clearing first keeps a second call from carrying over the cell written by the first, so
        // each saved pattern holds exactly one instrument.
        chooseMenu("Edit", "Clear Pattern");
        chooseLength("4  | 4");
        pickInstrument(instrument);
        // Step rows start at row 2, so this is the first step of the first channel.
        clickCell(1, 2);
        // Saving writes "<name>.pat" into the working folder and adds the name to both the library
        // and the play list, as the first test asserts.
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
    // Each new pattern is appended to the play list, so the play-list order follows the order of
    // saving.
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"A", "B"})) << "a new pattern joins the play list";

    // Each entry in turn, so that loading always the first, or always the
    // one saved last, shows.
    const struct {
        const char* entry;
        const char* instrument;
        // index is the play-list row the click must select; A comes back as the third entry to
        // show that a load after B switches back.
        int index;
    } entries[] = {{"A", "Snare", 0}, {"B", "Kick", 1}, {"A", "Snare", 0}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.entry);
        // The click alone must load the pattern: the name box, the grid cell and the selected row
        // are each checked.
        click(playList(), listItemPoint(playList(), entry.entry));
        EXPECT_EQ(s->Edit2.text(), entry.entry);
        EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName(entry.instrument));
        EXPECT_EQ(s->SongList.itemIndex(), entry.index);
        wait(100);
        // Clearing after a short wait drops sounds made before playback, so only what the play
        // button produces is compared.
        heard.clear();
        click(button("BitBtn3"));
        // Play pattern stays disabled while the pattern plays and is enabled again when it ends,
        // which is what the wait below relies on, with a 5000 ms limit.
        ASSERT_FALSE(s->BitBtn3.enabled()) << "the pattern plays";
        ASSERT_TRUE(waitFor([&] { return s->BitBtn3.enabled(); }, 5000));
        wait(100);
        EXPECT_EQ(heardInstruments(), (std::vector<std::string>{entry.instrument}));
    }

    // The arrows and "take off" act on the item the click selected.
    click(playList(), listItemPoint(playList(), "B"));
    // Up moves the selected B above A, turning A, B into B, A.
    click(part(mainWindow(), "UpDown1Up"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"B", "A"}));
    click(playList(), listItemPoint(playList(), "A"));
    // Take off removes only the item just selected, so A goes and B stays.
    click(button("BitBtn2"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes; binary mode keeps line endings untranslated so comparisons
    // with stored text are exact.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::filesystem::perms permissionsOf(const std::string& path)
{
    // Masking with perms::all keeps only the read, write and execute bits, so the result can equal
    // owner_all exactly.
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

// What the trash's record of a file says: its lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // getline strips each newline and still returns a final line that has none.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST_F(LibraryJourney, DeletingAPatternMakesAMissingTrashAsTheDesktopKeepsIt)
{
    // The trash lives under this private data home, away from the working folder.
    const test::PrivateDataHome& data = dataHome;
    makePattern("Aa", "Kick");
    makePattern("Bb", "Snare");
    // canonical resolves links, and the trash record's Path= line must hold this resolved absolute
    // path.
    const std::string original = std::filesystem::canonical(folder.file("Bb.pat")).string();
    // The first Bb's bytes are kept to prove that the plain trash name holds the first deletion
    // and not the second.
    const std::string firstBb = folder.read("Bb.pat");
    // The same name deleted twice: both can be taken back.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            makePattern("Bb", "Ride");
        click(library(), listItemPoint(library(), "Bb"));
        // The delete asks for confirmation, so an Ok answer is queued before the click.
        dialogs.answers.push_back(UserDialogs::Answer::Ok);
        click(button("LibBin"));
        EXPECT_FALSE(folder.exists("Bb.pat"));
    }
    EXPECT_EQ(items(library()), (std::vector<std::string>{"Aa"}));

    EXPECT_FALSE(folder.exists("files")) << "nothing of the trash in the working folder";
    EXPECT_FALSE(folder.exists("info")) << "nothing of the trash in the working folder";
    for (const std::string& made : {data.trash(), data.trash("files"), data.trash("info")})
        EXPECT_EQ(permissionsOf(made), std::filesystem::perms::owner_all) << made;
    EXPECT_EQ(readFile(data.trash("files/Bb.pat")), firstBb);
    // A second deletion of the same name is stored as "Bb 2.pat", so the first copy is not
    // overwritten.
    EXPECT_TRUE(std::filesystem::exists(data.trash("files/Bb 2.pat")));
    for (const char* record : {"info/Bb.pat.trashinfo", "info/Bb 2.pat.trashinfo"}) {
        const std::vector<std::string> info = lines(readFile(data.trash(record)));
        // The assert stops this record before info[1] and info[2] are read from a short file.
        ASSERT_EQ(info.size(), 3u) << record;
        EXPECT_EQ(info[0], "[Trash Info]");
        EXPECT_EQ(info[1], "Path=" + original);
        // The date must have seconds precision, with no fraction and no time zone.
        EXPECT_TRUE(std::regex_match(info[2], std::regex("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")))
            << info[2];
    }
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

// A name typed over another pattern's replaces that pattern's file, and
// the file it replaced can be taken back from the trash; saving the loaded
// pattern again under its own name trashes nothing.
TEST_F(LibraryJourney, SavingOverAnotherPatternsNameTrashesThatPatternFirst)
{
    const test::PrivateDataHome& data = dataHome;
    makePattern("Verse", "Snare");
    makePattern("Chorus", "Kick");
    const std::string verse = folder.read("Verse.pat");
    const std::string chorus = folder.read("Chorus.pat");

    click(playList(), listItemPoint(playList(), "Chorus"));
    // Saving the loaded pattern under its own name must not even create the trash's files folder.
    click(button("BitBtn11"));
    EXPECT_FALSE(std::filesystem::exists(data.trash("files"))) << "the loaded pattern saved again";
    EXPECT_EQ(folder.read("Chorus.pat"), chorus);

    // A file that cannot be replaced stays where it was, and out of the trash.
    namespace fs = std::filesystem;
    // Making Verse.pat read-only (0440) makes replacing it fail.
    fs::permissions(folder.file("Verse.pat"), fs::perms::owner_read | fs::perms::group_read);
    // Typing another pattern's name must fail with one error and leave the file in place, with no
    // trash entry for it.
    saveAs("Verse");
    EXPECT_EQ(dialogs.errors.size(), 1u) << "a read-only file is not replaced";
    EXPECT_EQ(folder.read("Verse.pat"), verse);
    EXPECT_FALSE(fs::exists(data.trash("files/Verse.pat")));
    EXPECT_FALSE(fs::exists(data.trash("info/Verse.pat.trashinfo")));
    dialogs.errors.clear();
    // perm_options::add restores owner write on top of the existing bits, giving 0640.
    fs::permissions(folder.file("Verse.pat"), fs::perms::owner_write, fs::perm_options::add);

    // The name box still holds "Verse", so this saves the loaded Chorus grid, a Kick, over
    // Verse.pat and trashes the old Verse first.
    click(button("BitBtn11"));
    EXPECT_NE(folder.read("Verse.pat"), verse) << "Verse.pat holds the grid now";
    EXPECT_EQ(s->StringGrid1.cell(1, 2), kitName("Kick"));
    EXPECT_EQ(readFile(data.trash("files/Verse.pat")), verse) << "the replaced pattern is in the trash";
    EXPECT_TRUE(std::filesystem::exists(data.trash("info/Verse.pat.trashinfo")));
    EXPECT_EQ(folder.read("Chorus.pat"), chorus);

    click(button("BitBtn11"));
    // Verse is now the loaded pattern, so saving again trashes nothing and no "Verse 2.pat"
    // appears.
    EXPECT_FALSE(std::filesystem::exists(data.trash("files/Verse 2.pat"))) << "Verse is the loaded pattern now";
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Verse", "Chorus"}));
    EXPECT_EQ(items(library()), (std::vector<std::string>{"Chorus", "Verse"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

// A play list whose pattern file is missing or damaged cannot start: one
// message, and both play buttons stay usable.
TEST_F(LibraryJourney, APlayListThatCannotStartSaysSoOnceAndLeavesThePlayButtons)
{
    makePattern("Good", "Kick");
    makePattern("Bad", "Snare");
    const std::string bad = folder.read("Bad.pat");
    const struct {
        const char* what;
        bool missing;
        std::string text;
    } cases[] = {
        {"missing", true, ""},
        {"damaged", false, "Bad\r\nLength:\r\nlots\r\n"},
        {"cut inside its grid", false, bad.substr(0, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missing)
            std::filesystem::remove(folder.file("Bad.pat"));
        else
            folder.write("Bad.pat", c.text);
        dialogs.errors.clear();
        click(playList(), listItemPoint(playList(), "Good"));
        // This second clear drops anything loading Good said, so only the failed start's message
        // is counted.
        dialogs.errors.clear();
        // The play list holds Good then Bad, so playing it must reach the broken file.
        click(button("BitBtn7"));
        EXPECT_TRUE(waitFor([&] { return button("BitBtn3")->isEnabled(); })) << "Play pattern";
        EXPECT_TRUE(waitFor([&] { return button("BitBtn7")->isEnabled(); })) << "Play, play list";
        EXPECT_EQ(dialogs.errors.size(), 1u);
        // The play-list timer stays off after the failed start.
        EXPECT_FALSE(s->DXTimer1.Enabled());
    }

    // And they work: the pattern in the grid plays.
    dialogs.errors.clear();
    click(playList(), listItemPoint(playList(), "Good"));
    wait(100);
    heard.clear();
    click(button("BitBtn3"));
    ASSERT_TRUE(waitFor([&] { return s->BitBtn3.enabled(); }, 5000));
    wait(100);
    EXPECT_EQ(heardInstruments(), (std::vector<std::string>{"Kick"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(LibraryJourney, DoubleClickingAnUnselectedLibraryItemAddsIt)
{
    makePattern("First", "Clap");
    makePattern("Second", "Ride");
    chooseMenu("Edit", "Clear List");
    ASSERT_TRUE(items(playList()).empty());
    // A current row of -1 means nothing is selected, so the double click acts on an unselected
    // item, which is the case under test.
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
    // Double-clicking appends even a name already in the list, so Verse appears twice.
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Verse", "Chorus", "Verse"}));
    // The queued path answers the save dialog that Save Song opens.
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
    // The end of the render: its window gone and the play buttons back.
    ASSERT_TRUE(waitFor(
        [&] {
            // The render counts as finished only when the file exists, rendering has stopped, its
            // window is hidden and both play buttons are enabled; the limit is 20 s.
            return folder.exists("song.wav") && !program.forms.Form1->Rendering()
                && !view<RenderWindowView>().isVisible() && s->BitBtn3.enabled() && s->BitBtn7.enabled();
        },
        20000))
        << dialogs.lastError() << " " << dialogs.saveRequests.size() << " " << dialogs.messages.size();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();

    QProcess cli;
    cli.setWorkingDirectory(QString::fromStdString(folder.path()));
    // Runs in the working folder with relative names, so the command-line renderer reads the same
    // song and pattern files.
    cli.start(QStringLiteral(DRUMTIDE_RENDER_CLI), {"song.sng", "cli.wav"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string program = folder.read("song.wav");
    // 44 bytes is a plain WAV header, so anything larger holds sample data.
    EXPECT_GT(program.size(), 44u);
    EXPECT_TRUE(program == folder.read("cli.wav")) << "the program's render differs from drumtide-render's";
}

} // namespace
} // namespace dt
