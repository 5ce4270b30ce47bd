/*
 * Handles the main window's chrome in TSequence: dragging the window by its image while the kit
 * list and samples windows follow it, the label menus and title labels that become signals,
 * opening the help and the home page, and the grid's height on paint and resize. The build may
 * define the help paths; without them, the installed README under /usr/share/doc is used and there
 * is no source README.
 */
#include "sequencer/Sequencer.h"

#include "app/GridColor.h"
#include "app/Options.h"
#include "common/Files.h"
#include "kits/KitList.h"
#include "kits/KitMaker.h"
#include "render/RenderWindow.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"

#include <filesystem>

#ifndef DRUMTIDE_SOURCE_README
// An empty source README means none; the help and home page code test for that before using it.
#define DRUMTIDE_SOURCE_README ""
#endif
#ifndef DRUMTIDE_MANUAL
#define DRUMTIDE_MANUAL "/usr/share/doc/drumtide/README.md"
#endif
#ifndef DRUMTIDE_HOME_PAGE
#define DRUMTIDE_HOME_PAGE "file:///usr/share/doc/drumtide/README.md"
#endif

namespace dt {

const char* const TSequence::HomePage = DRUMTIDE_HOME_PAGE;
const char* const TSequence::SourceReadme = DRUMTIDE_SOURCE_README;
const char* const TSequence::Manual = DRUMTIDE_MANUAL;

// The press point is kept for any button, but only the left button starts a drag.
void TSequence::Image1MouseDown(ChromeButton button, int x, int y)
{
    pressX_ = x;
    pressY_ = y;
    if (button == ChromeButton::Left)
        dragging_ = true;
}

void TSequence::Image1MouseMove(int x, int y)
{
    if (!dragging_)
        return;
    // Moves the window by the mouse's offset from the press point. For example, a press at (10, 5)
    // followed by a move to (30, 8) moves the window 20 right and 3 down.
    window.setPosition(window.left() + x - pressX_, window.top() + y - pressY_);
    DockCompanions();
    // The companion windows are hidden while the drag lasts and shown again on release.
    if (forms.Kit_List)
        forms.Kit_List->window.setVisible(false);
    if (forms.Samples)
        forms.Samples->window.setVisible(false);
}

void TSequence::Image1MouseUp(ChromeButton button)
{
    // A release with any button shows the companions again, but only a left release ends the drag.
    for (TForm* companion : {static_cast<TForm*>(forms.Kit_List), static_cast<TForm*>(forms.Samples)}) {
        if (companion)
            companion->window.setVisible(true);
    }
    window.bringToFront();
    if (button == ChromeButton::Left)
        dragging_ = false;
}

void TSequence::DockCompanions()
{
    if (forms.Kit_List)
        forms.Kit_List->window.setPosition(window.left() + TKit_List::kDockedLeft,
                                           window.top() + TKit_List::kDockedTop);
    if (forms.Samples)
        forms.Samples->window.setPosition(window.left() - TSamples::kOutLeft, window.top() + TSamples::kTop);
}

QPoint TSequence::LabelMenuPosition(int menu) const
{
    // One left edge for each label menu, so menu must be 0 to 4.
    static const int lefts[] = {148, 196, 248, 300, 356};
    return QPoint(window.left() + lefts[menu], window.top() + 20);
}

void TSequence::LabelMenuClick(int menu)
{
    emit popupRequested(menu, LabelMenuPosition(menu));
}

void TSequence::Label10Click()
{
    emit closeRequested();
}

void TSequence::Label12Click()
{
    emit minimizeRequested();
}

void TSequence::HelpContents1Click()
{
    // A help file in the working folder comes first; else the manual
    // installed with the program, or, run from its build folder, the
    // source tree's README.
    std::error_code error;
    std::string help = InWorkingFolder("drumtide.chm");
    // Falls back from the working folder's help file to the installed manual, and then to the
    // source README when one is defined.
    if (!std::filesystem::is_regular_file(toFsPath(help), error))
        help = Manual;
    if (!std::filesystem::is_regular_file(toFsPath(help), error) && *SourceReadme)
        help = SourceReadme;
    if (!std::filesystem::is_regular_file(toFsPath(help), error)) {
        dialogs().message("Cannot open file " + std::string(Manual));
        return;
    }
    emit openUrlRequested(QString::fromStdString(toFsPath(help).native()), true);
}

void TSequence::Vis_SiteClick()
{
    // A home page that is a file on this machine must be there: run from a
    // build folder, the installed README is not, and the source tree's is.
    std::string page = HomePage;
    const std::string local = "file://";
    std::error_code error;
    if (page.rfind(local, 0) == 0 && !std::filesystem::is_regular_file(page.substr(local.size()), error)
        && std::filesystem::is_regular_file(SourceReadme, error))
        page = local + SourceReadme;
    emit openUrlRequested(QString::fromLocal8Bit(page.c_str()), false);
}

void TSequence::FormPaint()
{
    // Each paint resets the grid's height and raises the visible editor and dialog windows, so
    // they stay in front of the main window.
    StringGrid1.setHeight(272);
    if (forms.MainForm && forms.MainForm->window.visible())
        forms.MainForm->window.bringToFront();
    const TForm* others[] = {forms.Makit, forms.Form2, forms.Form1};
    for (const TForm* other : others)
        if (other && other->window.visible())
            const_cast<TForm*>(other)->window.bringToFront();
}

void TSequence::FormResize(int height)
{
    // Heights below 540 count as 540, so the grid is never shorter than 540 - 222 = 318; for a
    // height of 800 it becomes 578.
    StringGrid1.setHeight(std::max(height, 540) - 172 - 50);
}

void TSequence::PatternGridColor1Click()
{
    if (forms.GridColor)
        forms.GridColor->Show();
}

} // namespace dt
