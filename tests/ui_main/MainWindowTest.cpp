#include "ProgramTest.h"

#include "app/GridColor.h"
#include "app/IntroScreen.h"
#include "app/Program.h"
#include "kits/KitList.h"
#include "samples/ExtraSamples.h"
#include "sequencer/Sequencer.h"
#include "ui/IntroScreenView.h"
#include "ui/PatternGridView.h"
#include "ui/RoundButton.h"
#include "ui/SequenceView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dt {
namespace {

using test::kitName;

class MainWindow : public test::ProgramTest {
protected:
};

// Tests that build the program's forms through ProgramTest and check the main window's behaviour.
// Most tests call the forms' handlers directly, such as Image1MouseDown or Button1Click.
// ClicksOnTheRealGridEditIt instead sends real mouse and key events to a SequenceView. Choices
// that would open a dialog come from answers queued on the fixture's dialogs.
TEST_F(MainWindow, TheOutlineCutsTheCornersAndTheSideNotches)
{
    SequenceView view(*s);
    const QRegion outline = view.mask();
    // Two points inside the mask are kept; the corner points and the points in the side notches
    // are cut out.
    EXPECT_TRUE(outline.contains(QPoint(270, 250)));
    EXPECT_TRUE(outline.contains(QPoint(30, 200)));
    for (const QPoint outside : {QPoint(10, 10), QPoint(10, 200), QPoint(530, 200), QPoint(530, 490)})
        EXPECT_FALSE(outline.contains(outside)) << outside.x() << "," << outside.y();
}

TEST_F(MainWindow, RoundButtonsAnswerOnlyInsideTheirCircle)
{
    const QRegion circle = RoundButton::shape();
    // (18,18) is the centre of the round button; the corners and a point on the far left edge fall
    // outside its circle.
    EXPECT_TRUE(circle.contains(QPoint(18, 18)));
    for (const QPoint corner : {QPoint(6, 6), QPoint(32, 32), QPoint(1, 18), QPoint(36, 36)})
        EXPECT_FALSE(circle.contains(corner)) << corner.x() << "," << corner.y();
}

TEST_F(MainWindow, LabelMenusOpenTwentyPixelsBelowTheTopAtTheirLabel)
{
    // These are the x offsets of the five label menus from the window's left edge; each menu opens
    // 20 pixels below the window's top.
    const int lefts[] = {148, 196, 248, 300, 356};
    std::vector<QPoint> opened;
    QObject::connect(s, &TSequence::popupRequested, [&](int, QPoint at) { opened.push_back(at); });
    for (int menu = 0; menu < 5; ++menu)
        s->LabelMenuClick(menu);
    ASSERT_EQ(opened.size(), 5u);
    for (int menu = 0; menu < 5; ++menu)
        EXPECT_EQ(opened[static_cast<size_t>(menu)], QPoint(s->window.left() + lefts[menu], s->window.top() + 20));
}

TEST_F(MainWindow, DraggingCarriesTheSideWindowsHiddenAndDocksThem)
{
    TKit_List& kits = *program.forms.Kit_List;
    TSamples& samples = *program.forms.Samples;
    const int left = s->window.left();
    const int top = s->window.top();
    // A move from (100,100) to (130,110) shifts the window by (30,10). The side windows stay
    // hidden while it moves and follow at fixed offsets: +508,+68 for the kit list and -94,+67 for
    // the samples window.
    s->Image1MouseDown(TSequence::ChromeButton::Left, 100, 100);
    s->Image1MouseMove(130, 110);
    EXPECT_EQ(s->window.left(), left + 30);
    EXPECT_EQ(s->window.top(), top + 10);
    EXPECT_FALSE(kits.window.visible());
    EXPECT_FALSE(samples.window.visible());
    EXPECT_EQ(kits.window.left(), left + 30 + 508);
    EXPECT_EQ(kits.window.top(), top + 10 + 68);
    EXPECT_EQ(samples.window.left(), left + 30 - 94);
    EXPECT_EQ(samples.window.top(), top + 10 + 67);
    // Releasing the button shows the side windows again and ends the drag, so a later move changes
    // nothing.
    s->Image1MouseUp(TSequence::ChromeButton::Left);
    EXPECT_TRUE(kits.window.visible());
    EXPECT_TRUE(samples.window.visible());
    s->Image1MouseMove(200, 200);
    EXPECT_EQ(s->window.left(), left + 30) << "no drag after the release";
}

TEST_F(MainWindow, ColourDialogCancelKeepsTheCandidateForOk)
{
    TGridColor& colours = *program.forms.GridColor;
    const int background = s->StringGrid1.color();
    s->PatternGridColor1Click();
    EXPECT_TRUE(colours.window.visible());
    dialogs.colorAnswers.push_back(0x0000FF);
    // Button1 picks the grid background and Button2 picks the font colour. Cancel leaves the grid
    // as it was but keeps both picks, so a later OK applies them.
    colours.Button1Click();
    dialogs.colorAnswers.push_back(0x00FF00);
    colours.Button2Click();
    colours.CancelClick();
    EXPECT_FALSE(colours.window.visible());
    EXPECT_EQ(s->StringGrid1.color(), background);

    s->PatternGridColor1Click();
    // When the chooser is cancelled, the earlier background pick of 0x0000FF stays in place.
    dialogs.colorAnswers.push_back(std::nullopt); // a cancelled chooser
    colours.Button1Click();
    colours.OKClick();
    EXPECT_EQ(s->StringGrid1.color(), 0x0000FF);
    EXPECT_EQ(s->StringGrid1.fontColor(), 0x00FF00);
    ASSERT_TRUE(s->FormClose());
    const auto lines = folder.read("Panning.dat");
    // FormClose writes the colours to Panning.dat in decimal: 0x0000FF is 255 and 0x00FF00 is
    // 65280, on consecutive CRLF lines.
    EXPECT_NE(lines.find("\r\n255\r\n65280\r\n"), std::string::npos);
}

TEST_F(MainWindow, TheIntroShowsOnlyWithItsVideoAndClosesAfterTenTicks)
{
    TIntroScreen& intro = *program.forms.IntroScreen;
    EXPECT_FALSE(intro.window.visible());
    // Any file with this name makes the intro show; its content is not checked at this point.
    folder.write("Drumtide.avi", "not really a video");
    intro.FormCreate();
    EXPECT_TRUE(intro.window.visible());
    for (int tick = 1; tick < 10; ++tick)
        intro.Timer1Timer();
    EXPECT_TRUE(intro.window.visible());
    // The intro closes on the tenth tick, and a mouse down on the player closes it at once.
    intro.Timer1Timer();
    EXPECT_FALSE(intro.window.visible());
    intro.FormCreate();
    intro.OleContainer1MouseDown();
    EXPECT_FALSE(intro.window.visible());
}

class IntroWithABadVideo : public test::ProgramTest {
protected:
    // The file is written before the forms are made, so the intro is already showing at start-up.
    void prepareFolder() override { folder.write("Drumtide.avi", "not really a video"); }
};

// The player is made once the view exists; a file it cannot play is
// reported once and the intro closes.
TEST_F(IntroWithABadVideo, ItsErrorIsShownOnceAndTheIntroCloses)
{
    TIntroScreen& intro = *program.forms.IntroScreen;
    ASSERT_TRUE(intro.window.visible());
    IntroScreenView view(intro);
    // Polls in 20 ms steps for up to ten seconds for the first error, then waits 200 ms more so
    // that a second report would also be counted.
    for (int waited = 0; dialogs.errors.empty() && waited < 10000; waited += 20)
        QTest::qWait(20);
    QTest::qWait(200);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(intro.window.visible());
}

TEST_F(MainWindow, ClicksOnTheRealGridEditIt)
{
    SequenceView view(*s);
    view.show();
    s->ComboBox1.setText(kitName("Snare"));
    PatternGridView& grid = *view.grid();
    const QPoint cell = grid.cellRect(2, 3).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(s->StringGrid1.cell(2, 3), kitName("Snare"));
    // A right click on a hit sets its level to 2, the character at index 11 of the cell text.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cell);
    std::string level2 = kitName("Snare");
    level2[11] = '2';
    EXPECT_EQ(s->StringGrid1.cell(2, 3), level2);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(s->StringGrid1.cell(2, 3), "");
    // On the cell emptied by Delete, a digit places the combo box's instrument at that level.
    QTest::keyClick(&grid, '4');
    std::string level4 = kitName("Snare");
    level4[11] = '4';
    EXPECT_EQ(s->StringGrid1.cell(2, 3), level4);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

} // namespace
} // namespace dt
