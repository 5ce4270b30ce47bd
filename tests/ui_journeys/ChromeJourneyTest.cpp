/*
 * Drives the main window's frame and its companion windows through simulated presses, drags,
 * clicks and keys, and checks the program's state afterwards. Each test runs on the Journey
 * fixture, which supplies the running program, its forms, a scratch folder, recorded sounds and a
 * scripted dialogs object. Answers queued on that object beforehand are taken by the program's
 * dialogs, and the errors and messages it records are read back. backgroundPoint finds a place to
 * press that belongs to a window itself, so a drag there moves the window, while presses on labels
 * must not. Quitting is one test run four ways: by "x" or File > Exit, each with or without a
 * damaged kit opened first.
 */
#include "Journey.h"

#include "kits/KitFile.h"
#include "kits/KitList.h"
#include "kits/KitListView.h"
#include "kits/KitMakerView.h"
#include "samples/ExtraSamples.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditorView.h"
#include "sound/WaveCollection.h"
#include "ui/SequenceView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <functional>

namespace dt {
namespace {

// A point of a window where the picture behind it shows: inside its outline
// and on no child widget.
QPoint backgroundPoint(QWidget& window, std::initializer_list<QPoint> candidates)
{
    // Candidates are tried in order, and the first one that hits no child wins. For a shaped
    // window it must also lie inside the mask; an empty mask means the whole rectangle counts.
    for (const QPoint point : candidates)
        if (!window.childAt(point) && (window.mask().isEmpty() || window.mask().contains(point)))
            return point;
    // The failure is not fatal, so the caller still gets a point, (0, 0), and its own checks
    // report what goes wrong next.
    ADD_FAILURE() << "no background point";
    return {};
}

// Helpers shared by the chrome tests: direct access to the kit list and samples forms, and a press
// point on the main window's own picture.
class ChromeJourney : public test::Journey {
protected:
    TKit_List& kitList() const { return *program.forms.Kit_List; }
    TSamples& drawer() const { return *program.forms.Samples; }
    // The four candidates are tried in order; which one is used depends on where the main window's
    // children lie.
    QPoint mainBackground() { return backgroundPoint(mainWindow(), {{60, 110}, {50, 60}, {270, 20}, {450, 180}}); }
};

TEST_F(ChromeJourney, DraggingTheMainWindowCarriesItsCompanionsAndDocksThem)
{
    // The window's position as the program's state holds it; the 30 by 10 move is measured against
    // it.
    const int left = s->window.left();
    const int top = s->window.top();
    const QPoint from = mainBackground();
    const QPoint start = mainWindow().mapToGlobal(from);
    press(&mainWindow(), from);
    // The button stays down across this move, so the window should follow by the same offset
    // before any release.
    moveTo(&mainWindow(), from + QPoint(30, 10));
    wait(20);
    EXPECT_EQ(s->window.left(), left + 30);
    EXPECT_EQ(s->window.top(), top + 10);
    EXPECT_FALSE(view<KitListView>().isVisible()) << "the companions hide while the window moves";
    EXPECT_FALSE(view<ExtraSamplesView>().isVisible());
    // The window has already moved by (30, 10), so mapping the global start point plus that offset
    // back to window coordinates gives the press point again. The release therefore happens where
    // the pointer is.
    release(&mainWindow(), mainWindow().mapFromGlobal(start + QPoint(30, 10)));
    wait(50);
    EXPECT_TRUE(view<KitListView>().isVisible());
    EXPECT_TRUE(view<ExtraSamplesView>().isVisible());
    // On release both companions come back docked at fixed offsets from the moved window: the kit
    // list 508 right and 68 down, the drawer 94 left and 67 down.
    // ThePanelsPictureSlidesItAndItSnapsBack expects the same 508 and -94 as the docked places.
    EXPECT_EQ(view<KitListView>().pos(), QPoint(left + 30 + 508, top + 10 + 68));
    EXPECT_EQ(view<ExtraSamplesView>().pos(), QPoint(left + 30 - 94, top + 10 + 67));
    EXPECT_EQ(mainWindow().pos(), QPoint(left + 30, top + 10));
}

// Presses that belong to a child (a menu label, "_", a caption) never start
// a drag of the window, and the side windows stay.
TEST_F(ChromeJourney, APressOnALabelDragsNothing)
{
    const int left = s->window.left();
    // Each menu label is found by object name and pressed at its centre. The pointer then moves 40
    // right and 15 down with the button held.
    const char* labels[] = {"File", "Edit", "View", "Setup", "Help"};
    for (const char* name : labels) {
        auto* label = part<QLabel>(mainWindow(), name);
        press(label);
        moveTo(label, label->rect().center() + QPoint(40, 15));
        wait(20);
        // While the button is down is when a drag would move things.
        EXPECT_FALSE(s->Dragging()) << name;
        EXPECT_EQ(s->window.left(), left) << name;
        EXPECT_TRUE(view<KitListView>().isVisible()) << name;
        release(label, label->rect().center() + QPoint(40, 15));
        wait(20);
        // Releasing on a menu label may leave its menu open, and an open popup would take the next
        // iteration's press, so it is closed here.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(s->window.left(), left) << name;
    }
    // A caption: the "Pattern Library" title over the library.
    for (auto* caption : mainWindow().findChildren<QLabel*>()) {
        if (caption->text() != "Pattern Library")
            continue;
        // drag presses at the label's centre and moves by (25, 25). The window's left edge and the
        // drawer's visibility must stay as they were.
        drag(caption, caption->rect().center(), {25, 25});
        EXPECT_EQ(s->window.left(), left);
        EXPECT_TRUE(view<ExtraSamplesView>().isVisible());
    }
}

TEST_F(ChromeJourney, AMenuLabelOpensItsMenuBelowIt)
{
    auto* file = part<QLabel>(mainWindow(), "File");
    click(file);
    // The click should leave the label's menu as the active popup; a null cast means no menu
    // opened, and the remaining checks cannot run.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The menu is expected 148 right and 20 down from the main window's top-left corner.
    EXPECT_EQ(menu->pos(), mainWindow().pos() + QPoint(148, 20));
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_TRUE(items.contains("New Song"));
    EXPECT_TRUE(items.contains("Exit"));
    // Escape closes the menu so no popup is left open after the test.
    key(menu, Qt::Key_Escape);
}

// The parameter is a phrase; the test looks for the words "damaged" and "Exit" in it to choose its
// variant.
class Quitting : public ChromeJourney, public ::testing::WithParamInterface<const char*> { };

// "x" and File > Exit end the program (the event loop is left with status
// 0) after Panning.dat is written; a damaged kit picked before does not
// stop it.
TEST_P(Quitting, EndsTheProgramWithItsSettingsWritten)
{
    const bool afterDamagedKit = std::string(GetParam()).find("damaged") != std::string::npos;
    if (afterDamagedKit) {
        // Twenty bytes that are not a kit file. Loading them through the Drum Kit Library menu
        // must report "Invalid stream format" before the quit is tried.
        folder.write("broken.dxg", std::string("\xFF\x0A\x00 not a kit at all", 20));
        dialogs.openAnswers.push_back(folder.file("broken.dxg"));
        chooseMenu("Setup", "Drum Kit Library");
        ASSERT_EQ(dialogs.lastError(), "Invalid stream format");
    }
    // Removing the settings file first means its presence after the quit proves the quit wrote it.
    std::filesystem::remove(folder.file("Panning.dat"));
    const bool byMenu = std::string(GetParam()).find("Exit") != std::string::npos;
    // The action runs inside runUntilTheProgramEnds, which returns the status the event loop ended
    // with.
    const int status = runUntilTheProgramEnds([&] {
        if (byMenu)
            chooseMenu("File", "Exit");
        else
            click(part(mainWindow(), "Label10"));
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(mainWindow().isVisible());
    ASSERT_TRUE(std::filesystem::exists(folder.file("Panning.dat")));
    const std::string settings = folder.read("Panning.dat");
    // The written settings are checked by their line count: 19 newline characters.
    EXPECT_EQ(std::count(settings.begin(), settings.end(), '\n'), 19);
    // The only error allowed is the damaged kit's own, so quitting itself must add none.
    EXPECT_EQ(dialogs.errors.size(), afterDamagedKit ? 1u : 0u) << dialogs.lastError();
}

// Generates one Quitting test per phrase. The name generator turns each space into an underscore,
// because Google Test names allow only letters, digits and underscores; for example, "File Exit"
// becomes "File_Exit".
INSTANTIATE_TEST_SUITE_P(ByEveryWay, Quitting,
                         ::testing::Values("x", "File Exit", "x after a damaged kit", "File Exit after a damaged kit"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST_F(ChromeJourney, AGoodKitPlaysAgainAfterADamagedOne)
{
    // 300 identical bytes, which the kit loader must refuse with one error.
    folder.write("broken.dxg", std::string(300, '\x5A'));
    dialogs.openAnswers.push_back(folder.file("broken.dxg"));
    chooseMenu("Setup", "Drum Kit Library");
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.lastError(), "Invalid stream format");
    // The kit loaded before the failure must still be in use: picking Snare and clicking cell (1,
    // 2) should sound one Snare hit.
    pickInstrument("Snare");
    heard.clear();
    test::Journey::clickCell(1, 2);
    // The wait gives the hit time to be played and recorded in heard.
    wait(100);
    auto hits = heard.hits();
    ASSERT_EQ(hits.size(), 1u) << "the kit the program had still plays";
    EXPECT_EQ(test::instrumentOfPeak(hits[0].peak), "Snare");

    // power.dxg must load with no new error and give the kit list its name in the caption.
    dialogs.openAnswers.push_back(folder.file("power.dxg"));
    chooseMenu("Setup", "Drum Kit Library");
    EXPECT_EQ(dialogs.errors.size(), 1u) << dialogs.lastError();
    EXPECT_EQ(kitList().window.caption(), "power-Kit List");
    // A Clap from the new kit placed at (1, 4) must be heard, which shows the kit switch reached
    // the sound.
    pickInstrument("Clap");
    heard.clear();
    test::Journey::clickCell(1, 4);
    wait(100);
    hits = heard.hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(test::instrumentOfPeak(hits[0].peak), "Clap");
}

TEST_F(ChromeJourney, AKitListNamePicksWithoutSlidingThePanel)
{
    // The panel's docked position is taken first, so any slide shows up as a change.
    const QPoint docked = view<KitListView>().pos();
    QLabel* label = instrumentLabel("Cowbell");
    ASSERT_NE(label, nullptr);
    // The press is on the name at (5, 5), and the release is 45 pixels to the left, outside the
    // label.
    press(label, {5, 5});
    moveTo(label, {-40, 5});
    release(label, {-40, 5});
    wait(20);
    EXPECT_EQ(view<KitListView>().pos(), docked) << "a name is no drag handle";
    EXPECT_NE(s->ComboBox1.text(), test::kitName("Cowbell")) << "released away from the name: no pick";
    // A normal pick afterwards must still work and still leave the panel where it was.
    pickInstrument("Cowbell");
    EXPECT_EQ(s->ComboBox1.text(), test::kitName("Cowbell"));
    EXPECT_EQ(view<KitListView>().pos(), docked);
}

TEST_F(ChromeJourney, ThePanelsPictureSlidesItAndItSnapsBack)
{
    auto& panel = view<KitListView>();
    const int mainLeft = s->window.left();
    const QPoint grip = backgroundPoint(panel, {{95, 200}, {100, 100}, {50, 335}, {10, 340}});
    drag(&panel, grip, {-30, 0});
    // Docked at mainLeft + 508, a 30 pixel slide left leaves the panel at mainLeft + 478.
    EXPECT_EQ(kitList().window.left(), mainLeft + 508 - 30) << "a place in the band stays";
    // From 478, a further 120 pixels would reach mainLeft + 358; the test expects mainLeft + 427
    // instead.
    drag(&panel, grip, {-120, 0});
    EXPECT_EQ(kitList().window.left(), mainLeft + 427) << "past the band it snaps";
    // A 200 pixel slide right from 427 would pass 508, and the panel is expected to come to rest
    // docked at 508.
    drag(&panel, grip, {200, 0});
    EXPECT_EQ(kitList().window.left(), mainLeft + 508) << "it docks at the window's edge";

    auto& samples = view<ExtraSamplesView>();
    const QPoint drawerGrip = backgroundPoint(samples, {{10, 200}, {118, 200}, {60, 340}, {8, 40}});
    const int drawerLeft = drawer().window.left();
    drag(&samples, drawerGrip, {40, 0});
    EXPECT_EQ(drawer().window.left(), drawerLeft + 40);
    // From drawerLeft + 40, a further 200 pixels would pass the main window's left edge, so the
    // drawer is expected to stop at mainLeft.
    drag(&samples, drawerGrip, {200, 0});
    EXPECT_EQ(drawer().window.left(), mainLeft) << "it stops under the window";
    // Sliding 300 pixels back to the left brings the drawer to its docked place again, mainLeft -
    // 94.
    drag(&samples, drawerGrip, {-300, 0});
    EXPECT_EQ(drawer().window.left(), mainLeft - 94) << "it docks out again";
}

TEST_F(ChromeJourney, TheDrawersCaptionsAndScrollBoxDragNothing)
{
    auto& samples = view<ExtraSamplesView>();
    const int left = drawer().window.left();
    for (auto* label : samples.findChildren<QLabel*>()) {
        // Hidden labels, and labels wholly covered by other widgets, are skipped, because a press
        // there would not reach them.
        if (!label->isVisible() || label->visibleRegion().isEmpty())
            continue;
        // Each label is pressed at (2, 2) and dragged 30 pixels right; the first one that moves
        // the drawer stops the test.
        drag(label, {2, 2}, {30, 0});
        ASSERT_EQ(drawer().window.left(), left) << label->text().toStdString();
    }
}

TEST_F(ChromeJourney, TheWebPageItemOpensAReadmeThatExists)
{
    // While the catcher is registered as the handler for "file" URLs, its open slot receives what
    // QDesktopServices::openUrl is given, so no desktop program is started.
    test::UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    chooseMenu("Help", "Visit the Drumtide home page");
    // The handler is removed right after, so later menu choices reach the real desktop again.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(catcher.opened.isLocalFile()) << catcher.opened.toString().toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(catcher.opened.toLocalFile().toStdString()))
        << catcher.opened.toString().toStdString();
    EXPECT_TRUE(dialogs.messages.empty());
}

// Help Contents hands the installed manual (run from the build folder, the
// source tree's README) to the desktop, and says so when nothing opens it.
TEST_F(ChromeJourney, HelpContentsOpensTheManualOrSaysWhyNot)
{
    test::UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    chooseMenu("Help", "Help Contents");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(catcher.opened.isLocalFile()) << catcher.opened.toString().toStdString();
    const std::string manual = catcher.opened.toLocalFile().toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(manual)) << manual;
    // Run from the build folder, the manual handed over is the source tree's README.md, and it
    // must exist as a regular file.
    EXPECT_EQ(std::filesystem::path(manual).filename(), "README.md");
    EXPECT_TRUE(dialogs.messages.empty());

    // This desktop has no program for local files.
    chooseMenu("Help", "Help Contents");
    // With the handler gone, the second choice is expected to fail to open and to say so in
    // exactly one message that names the manual's path.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No program could open " + manual + ".");
}

// Choosing "Kit Maker" while it is open keeps the names typed in its rows,
// asks again whether to start from the current kit, and starts the sounds
// over as answered.
TEST_F(ChromeJourney, ChoosingTheOpenKitMakerAgainKeepsItsRowsAndPreparesTheKitAgain)
{
    // The first opening asks whether to template the current kit, and No is queued for that
    // question.
    dialogs.answers.push_back(UserDialogs::Answer::No);
    chooseMenu("View", "Kit Maker");
    auto& maker = view<KitMakerView>();
    ASSERT_TRUE(waitFor([&] { return maker.isVisible(); }));
    // Rows are read by the vertical order of their name boxes, so row 0 is the topmost; value
    // returns null for a row that does not exist.
    auto rowName = [&](int row) {
        auto names = maker.findChildren<QLineEdit*>();
        std::sort(names.begin(), names.end(), [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
        return names.value(row);
    };
    typeOver(rowName(0), "Boom");
    ASSERT_EQ(rowName(0)->text(), "Boom");
    // The message count before the second choice is kept, so the test can check that exactly one
    // new question appears.
    const size_t asked = dialogs.messages.size();

    dialogs.answers.push_back(UserDialogs::Answer::Yes);
    chooseMenu("View", "Kit Maker");
    ASSERT_EQ(dialogs.messages.size(), asked + 1) << "the question is asked again";
    EXPECT_EQ(dialogs.messages.back().text, "Do you wish to template the current drum kit?");
    EXPECT_EQ(rowName(0)->text(), "Boom") << "the rows stay";

    dialogs.saveAnswers.push_back(folder.file("mine.dxg"));
    // The queued save answer names mine.dxg. The kit written after the ToolButton7 click is loaded
    // back and compared with the current kit.
    click(part(maker, "ToolButton7"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    TWaveCollection saved;
    loadKitFile(folder.file("mine.dxg"), saved);
    const auto& current = s->DXWaveList1.Items();
    ASSERT_EQ(saved.Count(), current.Count());
    // Item 1 carries the name typed in row 0, in the form the saved kit stores it.
    EXPECT_EQ(saved.Items(1).Name(), "Boom      [ ]");
    // Every item from index 1 on must hold the same wave as the current kit, because the answer
    // Yes templated it.
    for (int item = 1; item < current.Count(); ++item)
        EXPECT_TRUE(saved.Items(item).Wave() == current.Items(item).Wave())
            << "item " << item << " is not the template's";
}

// The program's keys reach the main window's actions whichever of its
// windows has the focus: the kit list, the samples drawer, the sample editor.
TEST_F(ChromeJourney, TheKeysWorkFromEveryWindow)
{
    pickInstrument("Snare");
    auto& kitList = view<KitListView>();
    // Keys go to the kit list window, not the main window; DXTimer2 being enabled is taken as the
    // pattern playing.
    key(&kitList, Qt::Key_Space);
    EXPECT_TRUE(s->DXTimer2.Enabled()) << "Space from the kit list plays the pattern";
    key(&kitList, Qt::Key_Space);
    EXPECT_FALSE(s->DXTimer2.Enabled()) << "and stops it";

    // A Snare placed in cell (1, 2) gives the undo below something to take back.
    clickCell(1, 2);
    ASSERT_EQ(s->StringGrid1.cell(1, 2), test::kitName("Snare"));
    auto& drawer = view<ExtraSamplesView>();
    QLabel* title = nullptr;
    for (auto* label : drawer.findChildren<QLabel*>())
        if (!title && label->isVisible() && !label->text().isEmpty())
            title = label;
    ASSERT_NE(title, nullptr);
    // Clicking a visible, non-empty label of the drawer brings the drawer forward before Ctrl+Z is
    // sent to it.
    click(title);
    key(&drawer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s->StringGrid1.cell(1, 2), "") << "Ctrl+Z from the samples drawer";

    // Sample10 opens the sample editor, which then receives Ctrl+Y and Space.
    click(part(drawer, "Sample10"));
    auto& editor = view<SampleEditorView>();
    ASSERT_TRUE(waitFor([&] { return editor.isVisible(); }));
    key(&editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(s->StringGrid1.cell(1, 2), test::kitName("Snare")) << "Ctrl+Y from the sample editor";
    key(&editor, Qt::Key_Space);
    EXPECT_TRUE(s->DXTimer2.Enabled()) << "Space from the sample editor";
    key(&editor, Qt::Key_Space);
    EXPECT_FALSE(s->DXTimer2.Enabled());
}

} // namespace
} // namespace dt
