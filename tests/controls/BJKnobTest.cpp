/*
 * Tests TBJKnob's clamping, the repaint and shape signals it emits, the drag arithmetic, the order
 * of its mouse callbacks and the indicator geometry, as well as MixColors. The Knob wrapper sets
 * the bounds and sensitivity, then counts each signal and OnChange call, so tests can check
 * exactly what each call asked of the view. Bounds may be given either way round: Tempo runs from
 * 140 down to 5.
 */
#include "controls/BJKnob.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <vector>

namespace dt {
namespace {

struct Bounds {
    const char* name;
    double min;
    double max;
};
// MinValue is above MaxValue, so turning towards MaxValue lowers the value.
constexpr Bounds Tempo{"tempo", 140, 5};
constexpr Bounds Pan{"pan", -2000, 2000};
constexpr Bounds Volume{"volume", -40, 100};
// Equal bounds leave no range: the knob cannot turn and shows no indicator.
constexpr Bounds Fixed{"equal bounds", 50, 50};

// A knob with its bounds and counters for what it asks of its view.
struct Knob {
    explicit Knob(Bounds bounds, int sensitivity = 100)
    {
        knob.MinValue = bounds.min;
        knob.MaxValue = bounds.max;
        knob.Sensitivity = sensitivity;
        QObject::connect(&knob, &TBJKnob::repaintRequested, [this] { ++repaints; });
        QObject::connect(&knob, &TBJKnob::paintNow, [this] { ++immediatePaints; });
        QObject::connect(&knob, &TBJKnob::shapeChanged, [this] { ++shapeChanges; });
        knob.OnChange = [this] { ++changes; };
    }

    TBJKnob knob;
    int repaints = 0;
    int immediatePaints = 0;
    int shapeChanges = 0;
    int changes = 0;
};

TEST(Knob, SetValueClampsIntoTheBoundsWhicheverIsLarger)
{
    const struct {
        Bounds bounds;
        double in;
        double out;
    } cases[] = {
        {Tempo, 200, 140},      {Tempo, 2, 5},       {Tempo, 60, 60},   {Tempo, 140, 140},  {Tempo, 5, 5},
        {Pan, 2500, 2000},      {Pan, -2001, -2000}, {Pan, -150, -150}, {Volume, -41, -40}, {Volume, 100.5, 100},
        {Volume, 12.25, 12.25}, {Fixed, 1e9, 1e9},   {Fixed, -7, -7},
    };
    for (const auto& c : cases) {
        Knob k(c.bounds);
        k.knob.SetValue(c.in);
        EXPECT_EQ(k.knob.Value(), c.out) << c.bounds.name << " " << c.in;
        EXPECT_EQ(k.repaints, 1) << c.bounds.name << " " << c.in;
        // OnChange is only called by drag steps, never by SetValue.
        EXPECT_EQ(k.changes, 0) << "setting by program is no drag step";
    }
}

TEST(Knob, OnlyAChangedValueAsksForARepaint)
{
    Knob k(Tempo);
    k.knob.SetValue(60);
    k.knob.SetValue(60);
    EXPECT_EQ(k.repaints, 1);

    // NaN is ignored: the value stays and no repaint is asked for.
    k.knob.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(k.knob.Value(), 60);
    EXPECT_EQ(k.repaints, 1);

    // The bounds are plain fields: moving them so that 60 lies outside
    // (the range becomes 5 ... 40) keeps the value as it was and asks for
    // nothing; the next value set is clamped into the new bounds.
    k.knob.MinValue = 40;
    EXPECT_EQ(k.knob.Value(), 60);
    EXPECT_EQ(k.repaints, 1);
    k.knob.SetValue(61);
    EXPECT_EQ(k.knob.Value(), 40);
    EXPECT_EQ(k.repaints, 2);
}

TEST(Knob, ColoursRepaintAndTransparencyChangesTheShapeOnce)
{
    Knob k(Pan);
    k.knob.SetKnobColor(0x0000FF);
    k.knob.SetIndicatorColor(0x800080);
    k.knob.SetColor(0x123456);
    EXPECT_EQ(k.repaints, 3);
    EXPECT_EQ(k.knob.KnobColor(), 0x0000FF);
    EXPECT_EQ(k.knob.IndicatorColor(), 0x800080);
    EXPECT_EQ(k.knob.Color(), 0x123456);

    k.knob.SetTransparent(true);
    k.knob.SetTransparent(true);
    EXPECT_TRUE(k.knob.Transparent());
    EXPECT_EQ(k.shapeChanges, 1);
    k.knob.SetTransparent(false);
    EXPECT_EQ(k.shapeChanges, 2);
}

TEST(Knob, DraggingUpTurnsTowardsMaxValueBySensitivityPixelsForTheRange)
{
    const struct {
        Bounds bounds;
        int sensitivity;
        double start;
        int pressY;
        int moveY;
        double after;
    } cases[] = {
        {Tempo, 200, 140, 300, 100, 5},    // the whole travel: 200 px up is -135
        {Tempo, 200, 140, 300, 200, 72.5}, // half of it
        {Tempo, 200, 60, 100, 120, 73.5},  // down turns back towards MinValue
        {Pan, 100, 0, 50, 45, 200},        // 40 per pixel
        {Pan, 100, 0, 50, 60, -400},       {Volume, 100, 0, 10, 10, 0},
    };
    for (const auto& c : cases) {
        Knob k(c.bounds, c.sensitivity);
        k.knob.SetValue(c.start);
        k.knob.MouseDown(TBJKnob::Button::Left, c.pressY);
        k.knob.MouseMove(c.moveY);
        EXPECT_DOUBLE_EQ(k.knob.Value(), c.after) << c.bounds.name << " " << c.moveY;
        // Each move reports one change and one immediate paint, even when the value does not move,
        // as in the Volume case.
        EXPECT_EQ(k.changes, 1);
        EXPECT_EQ(k.immediatePaints, 1);
    }
}

TEST(Knob, EachMoveCountsFromThePressNotFromTheLastMove)
{
    Knob k(Pan);
    // The right button drags too, starting from the press position and the value at that moment.
    k.knob.MouseDown(TBJKnob::Button::Right, 50);
    EXPECT_TRUE(k.knob.Dragging());
    EXPECT_EQ(k.knob.DragStartY(), 50);
    EXPECT_EQ(k.knob.DragStartValue(), 0);
    for (int y : {49, 48, 47})
        k.knob.MouseMove(y);
    // Three pixels above the press at 40 per pixel give 120.
    EXPECT_EQ(k.knob.Value(), 120);
}

TEST(Knob, ADragPastABoundStaysThereAndStillReportsEveryMove)
{
    Knob k(Tempo, 200);
    k.knob.SetValue(140);
    k.knob.MouseDown(TBJKnob::Button::Left, 100);
    // Starting at the Tempo bound of 140, moves downwards cannot go past it; still, every move
    // reports a change and an immediate paint.
    for (int y : {110, 150, 400, 100})
        k.knob.MouseMove(y);
    EXPECT_EQ(k.knob.Value(), 140);
    EXPECT_EQ(k.changes, 4);
    EXPECT_EQ(k.immediatePaints, 4);
}

TEST(Knob, OnMouseMoveSeesTheValueFromBeforeTheMove)
{
    Knob k(Pan);
    std::vector<double> seen;
    std::vector<double> changed;
    k.knob.OnMouseMove = [&] { seen.push_back(k.knob.Value()); };
    k.knob.OnChange = [&] { changed.push_back(k.knob.Value()); };
    k.knob.MouseDown(TBJKnob::Button::Left, 50);
    k.knob.MouseMove(49);
    k.knob.MouseMove(48);
    // OnMouseMove runs before the move is applied and OnChange after it, so each sees a different
    // value.
    EXPECT_EQ(seen, (std::vector<double>{0, 40}));
    EXPECT_EQ(changed, (std::vector<double>{40, 80}));
}

TEST(Knob, MovesWithoutAPressedButtonOnlyReportTheMove)
{
    Knob k(Pan);
    int moves = 0, downs = 0, ups = 0;
    bool draggingAtDown = false, draggingAtUp = true;
    k.knob.OnMouseMove = [&] { ++moves; };
    k.knob.OnMouseDown = [&] {
        ++downs;
        draggingAtDown = k.knob.Dragging();
    };
    k.knob.OnMouseUp = [&] {
        ++ups;
        draggingAtUp = k.knob.Dragging();
    };

    // A move before the press is no drag; the press sets Dragging before OnMouseDown runs, and the
    // release clears it before OnMouseUp runs.
    k.knob.MouseMove(10);
    k.knob.MouseDown(TBJKnob::Button::Left, 10);
    k.knob.MouseUp(TBJKnob::Button::Left);
    k.knob.MouseMove(0);

    EXPECT_EQ(k.knob.Value(), 0);
    EXPECT_EQ(k.changes, 0);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(draggingAtDown);
    EXPECT_FALSE(draggingAtUp);
}

TEST(Knob, KnobsThatCannotTurnIgnoreDrags)
{
    const struct {
        Bounds bounds;
        int sensitivity;
    } cases[] = {{Fixed, 100}, {Pan, 0}};
    for (const auto& c : cases) {
        Knob k(c.bounds, c.sensitivity);
        k.knob.SetValue(10);
        k.knob.MouseDown(TBJKnob::Button::Left, 50);
        k.knob.MouseMove(0);
        EXPECT_EQ(k.knob.Value(), 10) << c.bounds.name;
        EXPECT_EQ(k.changes, 0) << c.bounds.name;
    }
}

TEST(Knob, TheIndicatorSweepsClockwiseFromLowerLeftToLowerRight)
{
    const struct {
        double value;
        double angle;
        QLine line;
    } cases[] = {
        {140, 0.5, QLine(19, 29, 15, 37)},                      // lower left
        {72.5, std::numbers::pi, QLine(22, 15, 22, 6)},         // straight up
        {5, 2 * std::numbers::pi - 0.5, QLine(26, 29, 30, 37)}, // lower right
    };
    for (const auto& c : cases) {
        Knob k(Tempo);
        k.knob.SetValue(c.value);
        EXPECT_NEAR(k.knob.indicatorAngle(), c.angle, 1e-12) << c.value;
        EXPECT_EQ(k.knob.indicatorLine(45), c.line) << c.value;
        EXPECT_TRUE(k.knob.hasIndicator());
    }
    EXPECT_FALSE(Knob(Fixed).knob.hasIndicator());
}

TEST(MixColors, MixesEachChannelRoundingHalvesToEven)
{
    const struct {
        int c1, w1, c2, w2, out;
    } cases[] = {
        {0x000000, 1, 0xF0F0F0, 2, 0xA0A0A0}, {0xFFFFFF, 1, 0x000000, 1, 0x808080}, // 127.5 goes to 128
        {0x030201, 1, 0x000000, 1, 0x020100},                                       // 0.5 -> 0, 1 -> 1, 1.5 -> 2
        {0x0000FF, 2, 0xFF0000, 1, 0x5500AA},                                       // channels do not bleed
        {0x808080, 3, 0x808080, 5, 0x808080},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixColors(c.c1, c.w1, c.c2, c.w2), c.out) << std::hex << c.c1 << " " << c.c2;
}

} // namespace
} // namespace dt
