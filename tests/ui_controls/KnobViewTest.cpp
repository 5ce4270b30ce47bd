/*
 * Checks the widget that draws a TBJKnob and turns mouse input into its value. TempoKnob owns the
 * knob, a parent window and the view, and shows the window before any test reads the view's mask
 * or grabs its pixels. paintedAt sets a value and captures the repainted view, and send delivers
 * mouse events straight to the view.
 */
#include "controls/BJKnobView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace dt {
namespace {

// Given to SetIndicatorColor; isRed then picks the indicator out of grabbed images.
constexpr int Red = 0x0000FF;

// The tempo knob as the main window sets it up, drawn in red on black so the
// indicator stands out.
struct TempoKnob {
    TempoKnob()
    {
        knob.MinValue = 140;
        // MinValue lies above MaxValue, so the range runs downwards and turning towards MaxValue
        // lowers the value.
        knob.MaxValue = 5;
        knob.Sensitivity = 200;
        knob.SetKnobColor(TBJKnob::Black);
        knob.SetIndicatorColor(Red);
        knob.SetTransparent(true);
        view = new BJKnobView(&knob, &window);
        view->resize(45, 45);
        // A hidden widget gets its resize events only when shown.
        window.show();
    }

    QImage paintedAt(double value)
    {
        knob.SetValue(value);
        return view->grab().toImage();
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The global position is mapped from the local one, so both describe the same spot on the
        // view.
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    TBJKnob knob;
    QWidget window;
    BJKnobView* view = nullptr;
};

bool isRed(QColor color)
{
    // Loose thresholds accept the softened edge pixels of the indicator as well as pure red.
    return color.red() > 150 && color.green() < 100 && color.blue() < 100;
}

TEST(KnobView, ATransparentKnobIsClippedToItsDisc)
{
    TempoKnob k;
    const QRegion mask = k.view->mask();
    EXPECT_TRUE(mask.contains(QPoint(22, 22)));
    EXPECT_TRUE(mask.contains(QPoint(22, 1)));
    for (QPoint corner : {QPoint(0, 0), QPoint(44, 0), QPoint(0, 44), QPoint(44, 44)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();

    // Turning transparency off drops the clip, and an empty mask means the whole square shows.
    k.knob.SetTransparent(false);
    EXPECT_TRUE(k.view->mask().isEmpty());
}

TEST(KnobView, StaysSquare)
{
    TempoKnob k;
    // A 29 by 60 request comes out 29 by 29, the smaller side, and the mask is rebuilt for the new
    // size, so 14,14 is now the centre.
    k.view->resize(29, 60);
    EXPECT_EQ(k.view->height(), 29);
    EXPECT_EQ(k.view->width(), 29);
    EXPECT_FALSE(k.view->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(k.view->mask().contains(QPoint(14, 14)));
}

TEST(KnobView, PaintsTheIndicatorWhereTheValuePoints)
{
    // 72.5 is the midpoint of 140 and 5, so the indicator points straight up, while each end
    // points to its lower corner; each off point mirrors its on point.
    const struct {
        double value;
        const char* where;
        QPoint on;
        QPoint off;
    } cases[] = {
        {72.5, "up", QPoint(21, 10), QPoint(21, 34)},
        {140, "lower left", QPoint(16, 33), QPoint(28, 33)},
        {5, "lower right", QPoint(28, 33), QPoint(16, 33)},
    };
    for (const auto& c : cases) {
        TempoKnob k;
        const QImage image = k.paintedAt(c.value);
        ASSERT_EQ(image.size(), QSize(45, 45));
        EXPECT_TRUE(isRed(image.pixelColor(c.on))) << c.where;
        EXPECT_FALSE(isRed(image.pixelColor(c.off))) << c.where;
        EXPECT_LT(image.pixelColor(22, 22).lightness(), 60) << "the black body";
    }
}

TEST(KnobView, EqualBoundsDrawNoIndicator)
{
    TempoKnob k;
    // With no span between the bounds there is no position to point at, so every pixel is checked
    // and ASSERT stops at the first red one.
    k.knob.MinValue = k.knob.MaxValue = 50;
    const QImage image = k.paintedAt(50);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_FALSE(isRed(image.pixelColor(x, y))) << x << "," << y;
}

TEST(KnobView, TheMouseTurnsTheKnobAndPlainMovesAreReported)
{
    TempoKnob k;
    k.knob.SetValue(140);
    int moves = 0;
    int changes = 0;
    k.knob.OnMouseMove = [&] { ++moves; };
    k.knob.OnChange = [&] { ++changes; };

    // A move with no button held only reports through OnMouseMove and leaves the value alone.
    k.send(QEvent::MouseMove, {20, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(k.knob.Value(), 140);

    k.send(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(k.knob.Dragging());
    k.send(QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::LeftButton);
    // 20 px up of the 200 that cover the whole range (140 to 5, 135 wide)
    // is a tenth of it, 13.5, towards MaxValue.
    EXPECT_DOUBLE_EQ(k.knob.Value(), 126.5);
    EXPECT_EQ(changes, 1);
    k.send(QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(k.knob.Dragging());
}

} // namespace
} // namespace dt
