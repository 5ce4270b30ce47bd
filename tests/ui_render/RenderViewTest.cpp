/*
 * Checks that the sequence window's render controls write a wave file and that the render window
 * and progress bar show while a render runs. Before each test the fixture builds every form with
 * scripted dialogs, puts the name test::kitName gives for "Kick" into grid cell (1, 2), sets the
 * edit to "beat" and runs BitBtn6Click. Each render takes the file to write from the save answers
 * queued just before it.
 */
#include "ScriptedDialogs.h"
#include "WorkingFolder.h"

#include "app/Program.h"
#include "render/RenderWindow.h"
#include "render/RenderWindowView.h"
#include "sequencer/Sequencer.h"
#include "ui/SequenceView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace dt {
namespace {

class RenderViews : public ::testing::Test {
protected:
    test::WorkingFolder folder;
    test::ScriptedDialogs dialogs;
    // Members are built in declaration order, so folder and dialogs exist before program is given
    // dialogs.
    Program program{dialogs, 1024, 768};

    void SetUp() override
    {
        program.CreateForms();
        // A failure while creating the forms ends the test here, with the last error in the
        // output.
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        TSequence& s = *program.forms.Sequence;
        s.StringGrid1.setCell(1, 2, test::kitName("Kick"));
        s.Edit2.setText("beat");
        s.BitBtn6Click();
    }
};

TEST_F(RenderViews, TheButtonAndTheMenuItemRenderTheSong)
{
    SequenceView view(*program.forms.Sequence);
    QAbstractButton* button = nullptr;
    for (auto* candidate : view.findChildren<QAbstractButton*>())
        if (candidate->toolTip() == "Render song to wave")
            button = candidate;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // The save dialog's answer is queued before the click, and the render writes to that file.
    dialogs.saveAnswers.push_back(folder.file("button.wav"));
    button->click();
    EXPECT_TRUE(folder.exists("button.wav")) << dialogs.lastError();

    QAction* item = nullptr;
    for (auto* menu : view.findChildren<QMenu*>())
        for (auto* action : menu->actions())
            if (action->text() == "Rendor song to wave")
                item = action;
    ASSERT_NE(item, nullptr);
    dialogs.saveAnswers.push_back(folder.file("menu.wav"));
    item->trigger();
    EXPECT_TRUE(folder.exists("menu.wav")) << dialogs.lastError();
    // The button and the menu item render the same song, so their two files must match byte for
    // byte.
    EXPECT_EQ(folder.read("menu.wav"), folder.read("button.wav"));
}

TEST_F(RenderViews, TheRenderWindowAndTheProgressBarFollowTheRender)
{
    SequenceView view(*program.forms.Sequence);
    TForm1& form = *program.forms.Form1;
    RenderWindowView window(form);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    QStringList texts;
    for (auto* label : window.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Now Adding:"));

    QProgressBar* progress = view.findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    bool seen = false;
    // The render calls ProcessMessages while it runs; this hook lets Qt handle events and records
    // whether both windows were visible at the same moment.
    form.ProcessMessages = [&] {
        QApplication::processEvents();
        seen = seen || (window.isVisible() && progress->isVisible());
    };
    dialogs.saveAnswers.push_back(folder.file("out.wav"));
    program.forms.Sequence->RendorClick();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(progress->isVisible());
    // Pending events run before the window is checked, so a hide that arrives queued is counted.
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace dt
