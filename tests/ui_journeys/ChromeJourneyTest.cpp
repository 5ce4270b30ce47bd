#include "Journey.h"

#include "kits/KitList.h"
#include "kits/KitListView.h"
#include "samples/ExtraSamples.h"
#include "samples/ExtraSamplesView.h"
#include "ui/SequenceView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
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
    for (const QPoint point : candidates)
        if (!window.childAt(point) && (window.mask().isEmpty() || window.mask().contains(point)))
            return point;
    ADD_FAILURE() << "no background point";
    return {};
}

class ChromeJourney : public test::Journey {
protected:
    TKit_List& kitList() const { return *program.forms.Kit_List; }
    TSamples& drawer() const { return *program.forms.Samples; }
    QPoint mainBackground() { return backgroundPoint(mainWindow(), {{60, 110}, {50, 60}, {270, 20}, {450, 180}}); }
};

TEST_F(ChromeJourney, DraggingTheMainWindowCarriesItsCompanionsAndDocksThem)
{
    const int left = s->window.left();
    const int top = s->window.top();
    const QPoint from = mainBackground();
    const QPoint start = mainWindow().mapToGlobal(from);
    press(&mainWindow(), from);
    moveTo(&mainWindow(), from + QPoint(30, 10));
    wait(20);
    EXPECT_EQ(s->window.left(), left + 30);
    EXPECT_EQ(s->window.top(), top + 10);
    EXPECT_FALSE(view<KitListView>().isVisible()) << "the companions hide while the window moves";
    EXPECT_FALSE(view<ExtraSamplesView>().isVisible());
    release(&mainWindow(), mainWindow().mapFromGlobal(start + QPoint(30, 10)));
    wait(50);
    EXPECT_TRUE(view<KitListView>().isVisible());
    EXPECT_TRUE(view<ExtraSamplesView>().isVisible());
    EXPECT_EQ(view<KitListView>().pos(), QPoint(left + 30 + 508, top + 10 + 68));
    EXPECT_EQ(view<ExtraSamplesView>().pos(), QPoint(left + 30 - 94, top + 10 + 67));
    EXPECT_EQ(mainWindow().pos(), QPoint(left + 30, top + 10));
}

// Presses that belong to a child (a menu label, "_", a caption) never start
// a drag of the window, and the side windows stay.
TEST_F(ChromeJourney, APressOnALabelDragsNothing)
{
    const int left = s->window.left();
    const char* labels[] = {"File", "Edit", "View", "Setup", "Help"};
    for (const char* name : labels) {
        auto* label = part<QLabel>(mainWindow(), name);
        press(label);
        moveTo(label, label->rect().center() + QPoint(40, 15));
        release(label, label->rect().center() + QPoint(40, 15));
        wait(20);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_FALSE(s->Dragging()) << name;
        EXPECT_EQ(s->window.left(), left) << name;
        EXPECT_TRUE(view<KitListView>().isVisible()) << name;
    }
    // A caption: the "Pattern Library" title over the library.
    for (auto* caption : mainWindow().findChildren<QLabel*>()) {
        if (caption->text() != "Pattern Library")
            continue;
        drag(caption, caption->rect().center(), {25, 25});
        EXPECT_EQ(s->window.left(), left);
        EXPECT_TRUE(view<ExtraSamplesView>().isVisible());
    }
}

TEST_F(ChromeJourney, AMenuLabelOpensItsMenuBelowIt)
{
    auto* file = part<QLabel>(mainWindow(), "File");
    click(file);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), mainWindow().pos() + QPoint(148, 20));
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_TRUE(items.contains("New Song"));
    EXPECT_TRUE(items.contains("Exit"));
    key(menu, Qt::Key_Escape);
}

class Quitting : public ChromeJourney, public ::testing::WithParamInterface<const char*> { };

// "x" and File > Exit end the program (the event loop is left with status
// 0) after Panning.dat is written; a damaged kit picked before does not
// stop it.
TEST_P(Quitting, EndsTheProgramWithItsSettingsWritten)
{
    const bool afterDamagedKit = std::string(GetParam()).find("damaged") != std::string::npos;
    if (afterDamagedKit) {
        folder.write("broken.dxg", std::string("\xFF\x0A\x00 not a kit at all", 20));
        dialogs.openAnswers.push_back(folder.file("broken.dxg"));
        chooseMenu("Setup", "Drum Kit Library");
        ASSERT_EQ(dialogs.lastError(), "Invalid stream format");
    }
    std::filesystem::remove(folder.file("Panning.dat"));
    const bool byMenu = std::string(GetParam()).find("Exit") != std::string::npos;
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
    EXPECT_EQ(std::count(settings.begin(), settings.end(), '\n'), 19);
    EXPECT_EQ(dialogs.errors.size(), afterDamagedKit ? 1u : 0u) << dialogs.lastError();
}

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
    folder.write("broken.dxg", std::string(300, '\x5A'));
    dialogs.openAnswers.push_back(folder.file("broken.dxg"));
    chooseMenu("Setup", "Drum Kit Library");
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.lastError(), "Invalid stream format");
    pickInstrument("Snare");
    heard.clear();
    test::Journey::clickCell(1, 2);
    wait(100);
    auto hits = heard.hits();
    ASSERT_EQ(hits.size(), 1u) << "the kit the program had still plays";
    EXPECT_EQ(test::instrumentOfPeak(hits[0].peak), "Snare");

    dialogs.openAnswers.push_back(folder.file("power.dxg"));
    chooseMenu("Setup", "Drum Kit Library");
    EXPECT_EQ(dialogs.errors.size(), 1u) << dialogs.lastError();
    EXPECT_EQ(kitList().window.caption(), "power-Kit List");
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
    const QPoint docked = view<KitListView>().pos();
    QLabel* label = instrumentLabel("Cowbell");
    ASSERT_NE(label, nullptr);
    press(label, {5, 5});
    moveTo(label, {-40, 5});
    release(label, {-40, 5});
    wait(20);
    EXPECT_EQ(view<KitListView>().pos(), docked) << "a name is no drag handle";
    EXPECT_NE(s->ComboBox1.text(), test::kitName("Cowbell")) << "released away from the name: no pick";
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
    EXPECT_EQ(kitList().window.left(), mainLeft + 508 - 30) << "a place in the band stays";
    drag(&panel, grip, {-120, 0});
    EXPECT_EQ(kitList().window.left(), mainLeft + 427) << "past the band it snaps";
    drag(&panel, grip, {200, 0});
    EXPECT_EQ(kitList().window.left(), mainLeft + 508) << "it docks at the window's edge";

    auto& samples = view<ExtraSamplesView>();
    const QPoint drawerGrip = backgroundPoint(samples, {{10, 200}, {118, 200}, {60, 340}, {8, 40}});
    const int drawerLeft = drawer().window.left();
    drag(&samples, drawerGrip, {40, 0});
    EXPECT_EQ(drawer().window.left(), drawerLeft + 40);
    drag(&samples, drawerGrip, {200, 0});
    EXPECT_EQ(drawer().window.left(), mainLeft) << "it stops under the window";
    drag(&samples, drawerGrip, {-300, 0});
    EXPECT_EQ(drawer().window.left(), mainLeft - 94) << "it docks out again";
}

TEST_F(ChromeJourney, TheDrawersCaptionsAndScrollBoxDragNothing)
{
    auto& samples = view<ExtraSamplesView>();
    const int left = drawer().window.left();
    for (auto* label : samples.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->visibleRegion().isEmpty())
            continue;
        drag(label, {2, 2}, {30, 0});
        ASSERT_EQ(drawer().window.left(), left) << label->text().toStdString();
    }
}

TEST_F(ChromeJourney, TheWebPageItemOpensAReadmeThatExists)
{
    test::UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    chooseMenu("Help", "Visit the Drumtide home page");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(catcher.opened.isLocalFile()) << catcher.opened.toString().toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(catcher.opened.toLocalFile().toStdString()))
        << catcher.opened.toString().toStdString();
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace dt
