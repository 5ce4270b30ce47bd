/*
 * Implements the knob's value logic. Setters store state and ask the view to repaint. The mouse
 * calls run a drag that maps vertical travel onto the range through SetValue. indicatorAngle and
 * indicatorLine turn the value into the geometry that is drawn.
 */
#include "controls/BJKnob.h"

#include "common/Numbers.h"

#include <cmath>

namespace dt {

namespace {

// The sweep of the indicator: a full turn less a gap of one radian at the
// bottom, starting half a radian clockwise from straight down.
constexpr double Sweep = 5.283185307179586;
constexpr double SweepStart = 0.5;

int channel(int color, int shift)
{
    return (color >> shift) & 0xFF;
}

} // namespace

int MixColors(int c1, int w1, int c2, int w2)
{
    const double total = static_cast<double>(w1) + w2;
    int result = 0;
    for (int shift : {0, 8, 16}) {
        const double mixed =
            (static_cast<double>(channel(c1, shift)) * w1 + static_cast<double>(channel(c2, shift)) * w2) / total;
        // Black in weight 1 mixed with grey 0x80 in weight 2 gives (0 + 128 * 2) / 3 = 85.33, so
        // each channel becomes 85.
        result |= (roundHalfEvenInt(mixed) & 0xFF) << shift;
    }
    return result;
}

TBJKnob::TBJKnob(QObject* parent) : QObject(parent)
{
}

void TBJKnob::SetValue(double value)
{
    // With MinValue 0 and MaxValue 100, a value of 150 stops at 100 through the first test; with
    // the bounds swapped, the second test also stops it at 100.
    if (value == value_ || std::isnan(value))
        return;
    // A value past either end stops at that end, whichever end is the
    // larger.
    if ((value > MaxValue && MaxValue > MinValue) || (value < MaxValue && MaxValue < MinValue))
        value_ = MaxValue;
    else if ((value > MinValue && MinValue > MaxValue) || (value < MinValue && MinValue < MaxValue))
        value_ = MinValue;
    else
        value_ = value;
    emit repaintRequested();
}

void TBJKnob::SetColor(int color)
{
    color_ = color;
    emit repaintRequested();
}

void TBJKnob::SetKnobColor(int color)
{
    knobColor_ = color;
    emit repaintRequested();
}

void TBJKnob::SetIndicatorColor(int color)
{
    indicatorColor_ = color;
    emit repaintRequested();
}

void TBJKnob::SetTransparent(bool transparent)
{
    if (transparent == transparent_)
        return;
    transparent_ = transparent;
    emit shapeChanged();
}

void TBJKnob::MouseDown(Button, int y)
{
    dragging_ = true;
    dragStartY_ = y;
    dragStartValue_ = value_;
    if (OnMouseDown)
        OnMouseDown();
}

void TBJKnob::MouseMove(int y)
{
    if (OnMouseMove)
        OnMouseMove();
    if (!dragging_ || !hasIndicator() || Sensitivity == 0)
        return;
    // Upward travel raises the value: moving from y 200 to 150 with Sensitivity 100 gives 0.5,
    // which adds 50 to the start value over a 0 to 100 range. Working from the press-time value
    // keeps steps from adding up.
    const double travel = static_cast<double>(dragStartY_ - static_cast<int64_t>(y)) / Sensitivity;
    SetValue((MaxValue - MinValue) * travel + dragStartValue_);
    emit paintNow();
    if (OnChange)
        OnChange();
}

void TBJKnob::MouseUp(Button)
{
    dragging_ = false;
    if (OnMouseUp)
        OnMouseUp();
}

double TBJKnob::indicatorAngle() const
{
    if (!hasIndicator())
        return SweepStart;
    // Value 50 in a range of 0 to 100 gives fraction 0.5 and an angle of 0.5 * 5.283 + 0.5, about
    // pi, pointing straight up.
    const double fraction = (value_ - MinValue) / (MaxValue - MinValue);
    return fraction * Sweep + SweepStart;
}

QLine TBJKnob::indicatorLine(int width) const
{
    const double theta = indicatorAngle();
    const double centre = width / 2.0;
    auto point = [&](double radius) {
        // Angle 0 points down because screen y grows downwards; a 54-pixel knob at angle pi draws
        // from (27, 18) to (27, 7).
        return QPoint(roundHalfEvenInt(centre - radius * std::sin(theta)),
                      roundHalfEvenInt(centre + radius * std::cos(theta)));
    };
    return QLine(point(width / 6.0), point(10.0 * width / 27.0));
}

void TBJKnob::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Ends any drag in progress, so a later move does not carry on from the old start.
    dragging_ = false;
    emit repaintRequested();
}

} // namespace dt
