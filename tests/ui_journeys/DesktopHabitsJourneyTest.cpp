/*
 * Checks habits the program shares with other desktop applications: keyboard shortcuts and the
 * menus that show them, and files dropped on the sample slots, the kit maker and the main window.
 * It also covers deleting a pattern to the trash and the command-line options. The window tests
 * run on the Journey fixture, with its scratch folder and queued dialog answers. nameThePattern
 * types a pattern name and then clicks the grid before the next step. The command-line tests start
 * the built drumtide binary as a separate process and read its exit status and output; they use no
 * fixture.
 */
#include "Journey.h"

#include "kits/KitList.h"
#include "kits/KitMaker.h"
#include "kits/KitMakerView.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditor.h"
#include "samples/SampleEditorView.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "ui/PatternGridView.h"
#include "ui/SequenceView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

using test::kitName;

class DesktopHabits : public test::Journey {
protected:
    // Types the name into the pattern name box, then clicks the grid's viewport at (5, 5), so the
    // next key or button press comes after leaving the name box.
    void nameThePattern(const std::string& name)
    {
        typePatternName(name);
        click(windows->main().grid()->viewport(), {5, 5});
    }
};

TEST_F(DesktopHabits, KeysDoTheirActionsAndMenusShowThem)
{
    // One bar of four steps with a Kick at (1, 2) gives Ctrl+S a pattern to save and Ctrl+R a song
    // to render.
    chooseLength("4  | 4");
    pickInstrument("Kick");
    clickCell(1, 2);

    // Space is sent to the main window twice: DXTimer2 is on after the first press and off after
    // the second.
    key(&mainWindow(), Qt::Key_Space);
    EXPECT_TRUE(s->DXTimer2.Enabled()) << "space plays";
    key(&mainWindow(), Qt::Key_Space);
    EXPECT_FALSE(s->DXTimer2.Enabled()) << "space stops";

    nameThePattern("Keyed");
    key(&mainWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(folder.exists("Keyed.pat")) << "Ctrl+S saves the pattern";

    // Each key that opens a dialog takes the answer queued just before it: keyed.sng is saved,
    // then opened back after Ctrl+N empties the list.
    dialogs.saveAnswers.push_back(folder.file("keyed.sng"));
    key(&mainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(folder.exists("keyed.sng")) << "Ctrl+Shift+S saves the song";

    key(&mainWindow(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(s->SongList.count(), 0) << "Ctrl+N starts a new song";

    dialogs.openAnswers.push_back(folder.file("keyed.sng"));
    key(&mainWindow(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(s->SongList.count(), 1) << "Ctrl+O opens a song";

    dialogs.saveAnswers.push_back(folder.file("keyed.wav"));
    key(&mainWindow(), Qt::Key_R, Qt::ControlModifier);
    // Rendering finishes in the background, so the test waits up to 20 seconds for keyed.wav.
    EXPECT_TRUE(waitFor([&] { return folder.exists("keyed.wav"); }, 20000)) << "Ctrl+R renders";

    // The grid keeps its own keys.
    clickCell(2, 3);
    // Typing "5" into the focused cell must edit it rather than trigger a window action: its first
    // 10 characters stay the kit name, and character 11 becomes '5'.
    type(&mainWindow(), "5");
    EXPECT_EQ(s->StringGrid1.cell(2, 3).substr(0, 10), kitName("Kick").substr(0, 10));
    EXPECT_EQ(s->StringGrid1.cell(2, 3)[11], '5');

    click(part<QLabel>(mainWindow(), "File"));
    auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(file, nullptr);
    QStringList shown;
    // Only actions with a shortcut are collected, in menu order, as "text=shortcut", so the
    // expected list fixes both which items have one and their order.
    for (QAction* action : file->actions())
        if (!action->shortcut().isEmpty())
            shown << action->text() + "=" + action->shortcut().toString();
    // Escape closes the File menu before the comparison, so a failed check leaves no popup open.
    key(file, Qt::Key_Escape);
    EXPECT_EQ(
        shown,
        (QStringList{"New Song=Ctrl+N", "Open Song=Ctrl+O", "Save Song=Ctrl+Shift+S", "Rendor song to wave=Ctrl+R"}));
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(DesktopHabits, SoundFilesDroppedOnASlotOpenIntoItAndTheNextOnes)
{
    folder.write("one.wav", test::blankWav());
    folder.write("two.wav", test::blankWav());
    // Two blank wave files are dropped together on slot 5. The first goes into slot 5 and the
    // second into slot 6, and each slot's button shows its file name without the extension.
    dropFiles(part(view<ExtraSamplesView>(), "Sample5"), {folder.file("one.wav"), folder.file("two.wav")});
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    const SlotBank& bank = *program.forms.slotBank;
    EXPECT_EQ(bank.stream(5).FileName(), folder.file("one.wav"));
    EXPECT_EQ(bank.stream(6).FileName(), folder.file("two.wav"));
    EXPECT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample5")->text(), "one");
    EXPECT_EQ(part<QPushButton>(view<ExtraSamplesView>(), "Sample6")->text(), "two");
    // Slot 4, before the dropped-on slot, is left alone and keeps a file named Blank.wav.
    EXPECT_EQ(std::filesystem::path(bank.stream(4).FileName()).filename(), "Blank.wav");
}

TEST_F(DesktopHabits, SoundFilesDroppedOnTheKitMakerBecomeRows)
{
    folder.write("Thump.wav", test::blankWav());
    folder.write("a very long name.wav", test::blankWav());
    // words.wav has a sound's extension but holds plain text, so dropping it must fail.
    folder.write("words.wav", std::string("not a sound"));
    // Opening the kit maker asks whether to template the current kit, and No is queued for that
    // question.
    dialogs.answers.push_back(UserDialogs::Answer::No);
    chooseMenu("View", "Kit Maker");
    auto& maker = view<KitMakerView>();
    ASSERT_TRUE(waitFor([&] { return maker.isVisible(); }));
    const size_t rows = program.forms.Makit->Rows.size();
    dropFiles(&maker, {folder.file("Thump.wav"), folder.file("a very long name.wav")});
    ASSERT_EQ(program.forms.Makit->Rows.size(), rows + 2);
    EXPECT_EQ(program.forms.Makit->Rows[rows]->name.text(), "Thump");
    // Row names keep at most 10 characters, so "a very long name" becomes "a very lon".
    EXPECT_EQ(program.forms.Makit->Rows[rows + 1]->name.text(), "a very lon");
    dropFiles(&maker, {folder.file("words.wav")});
    EXPECT_EQ(program.forms.Makit->Rows.size(), rows + 2) << "a file that is no sound adds no row";
    // The refused file leaves the row count unchanged and records one error.
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

// A song, a pattern from elsewhere and a kit dropped on the main window
// open as their menu commands would open them.
TEST_F(DesktopHabits, SongsPatternsAndKitsDroppedOnTheWindowOpen)
{
    pickInstrument("Ride");
    // The Ride pattern is saved as Dropped, added to the list with BitBtn11 and saved in
    // dropped.sng. The pattern file is then moved out of the working folder, and the song and grid
    // are cleared, so each drop below has something to restore.
    clickCell(2, 2);
    nameThePattern("Dropped");
    click(button("BitBtn11"));
    dialogs.saveAnswers.push_back(folder.file("dropped.sng"));
    chooseMenu("File", "Save Song");
    const std::string elsewhere = folder.file("elsewhere");
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename(folder.file("Dropped.pat"), elsewhere + "/Dropped.pat");
    chooseMenu("File", "New Song");
    chooseMenu("Edit", "Clear Pattern");

    // Each drop lands at (270, 250) in the main window.
    dropFiles(&mainWindow(), {elsewhere + "/Dropped.pat"}, {270, 250});
    EXPECT_TRUE(folder.exists("Dropped.pat")) << "copied into the working folder";
    EXPECT_EQ(s->StringGrid1.cell(2, 2), kitName("Ride"));
    dropFiles(&mainWindow(), {folder.file("dropped.sng")}, {270, 250});
    EXPECT_EQ(s->SongList.items(), (std::vector<std::string>{"Dropped"}));
    test::writeJourneyKit(folder.file("other.dxg"), {"Tabla", "Gong"});
    dropFiles(&mainWindow(), {folder.file("other.dxg")}, {270, 250});
    EXPECT_EQ(program.forms.Kit_List->window.caption(), "other-Kit List");
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(DesktopHabits, ADeletedPatternGoesToTheTrash)
{
    const std::string data = folder.file("share");
    std::filesystem::create_directories(data);
    // Under the freedesktop trash layout, a deleted file goes to $XDG_DATA_HOME/Trash/files, so
    // pointing XDG_DATA_HOME into the scratch folder keeps the trash there.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));
    for (const char* name : {"Aa", "Bb"}) {
        pickInstrument("Kick");
        clickCell(1, 2);
        nameThePattern(name);
        click(button("BitBtn11"));
    }
    // Of the two saved patterns, only Bb is selected before LibBin, and the queued Ok answers the
    // confirmation.
    click(library(), listItemPoint(library(), "Bb"));
    dialogs.answers.push_back(UserDialogs::Answer::Ok);
    click(button("LibBin"));
    // The variable is removed again so that later tests use the real data folder.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(folder.exists("Bb.pat"));
    EXPECT_TRUE(std::filesystem::exists(data + "/Trash/files/Bb.pat")) << "the pattern can be taken back";
}

// --help and --version answer on the standard output and end with status
// 0, with no display; an unknown option is refused with status 2, and after
// "--" even "--help" is a file.
TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    // Each case holds the arguments, the expected exit status, the expected start of standard
    // output and a text that standard error must contain.
    const struct {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: drumtide [OPTION...] [FILE...]\n", ""},
        {{"-h"}, 0, "Usage: drumtide [OPTION...] [FILE...]\n", ""},
        {{"song.sng", "--help"}, 0, "Usage: drumtide [OPTION...] [FILE...]\n", ""},
        {{"--version"}, 0, "drumtide 6.0\n", ""},
        {{"--frobnicate"}, 2, "", "drumtide: unknown option --frobnicate; see --help\n"},
        {{"--", "--help"}, 1, "", "drumtide: no graphical display"},
    };
    for (const auto& c : cases) {
        const std::string args = c.arguments.join(' ').toStdString();
        QProcess drumtide;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three variables are removed, so the process finds no display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        // An unknown option is only found once Qt has read its own: give it
        // a display that needs no server.
        if (c.status == 2)
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        drumtide.setProcessEnvironment(environment);
        drumtide.setWorkingDirectory(QDir::tempPath());
        drumtide.start(QStringLiteral(DRUMTIDE_BINARY_DIR "/drumtide"), c.arguments);
        // A process still running after 20 seconds fails that case, which is named by its
        // arguments.
        ASSERT_TRUE(drumtide.waitForFinished(20000)) << args;
        const std::string out = drumtide.readAllStandardOutput().toStdString();
        const std::string err = drumtide.readAllStandardError().toStdString();
        EXPECT_EQ(drumtide.exitCode(), c.status) << args << ": " << err;
        if (c.status == 0) {
            // For a success, only the start of standard output is compared, so the help may go on
            // after its first line.
            EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << args;
        } else {
            // A failure must print nothing to standard output and give its reason on standard
            // error.
            EXPECT_EQ(out, "") << args;
            EXPECT_NE(err.find(c.err), std::string::npos) << args << ": " << err;
        }
    }
}

// The help is where options are added first: drumtide(1) must name each.
TEST(CommandLine, TheManPageNamesEveryOptionOfTheHelp)
{
    QProcess drumtide;
    drumtide.start(QStringLiteral(DRUMTIDE_BINARY_DIR "/drumtide"), {QStringLiteral("--help")});
    ASSERT_TRUE(drumtide.waitForFinished(20000));
    const QString help = QString::fromLocal8Bit(drumtide.readAllStandardOutput());
    QFile file(QStringLiteral(DRUMTIDE_SOURCE_DIR "/docs/man/drumtide.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Man pages write hyphens as "\-"; turning them into "-" lets the options be searched for as
    // the help writes them.
    const QString page = QString::fromUtf8(file.readAll()).replace("\\-", "-");
    // Matches whitespace followed by one or two hyphens and a lowercase word, such as " --help" or
    // " -h", and captures the option without the whitespace.
    auto options = QRegularExpression(R"(\s(--?[a-z][a-z-]*))").globalMatch(help);
    int found = 0;
    while (options.hasNext()) {
        const QString option = options.next().captured(1);
        ++found;
        EXPECT_TRUE(page.contains(option)) << option.toStdString() << " is not in drumtide.1";
    }
    // At least three options must be found, so a help with none cannot pass without checking
    // anything.
    EXPECT_GE(found, 3) << help.toStdString();
}

} // namespace
} // namespace dt
