#pragma once

#include <QLine>
#include <QObject>

#include <cstdint>
#include <functional>

namespace dt {

// Mixes two colours channel by channel in the ratio w1 : w2, rounding each
// channel half to even.  Colours are blue * 65536 + green * 256 + red.
int MixColors(int c1, int w1, int c2, int w2);

// The value logic of a round rotary knob: a floating-point value held
// between two bounds, turned by dragging the mouse up or down.  The bounds
// may come in either order; a knob whose MinValue is above its MaxValue turns
// backwards.  The view (BJKnobView) draws it and feeds it the mouse.
class TBJKnob : public QObject {
    Q_OBJECT
public:
    enum class Button { Left, Right, Middle };

    static constexpr int Black = 0x000000;
    static constexpr int White = 0xFFFFFF;
    static constexpr int Grey = 0x808080;
    static constexpr int ButtonFace = 0xF0F0F0;

    explicit TBJKnob(QObject* parent = nullptr);

    // Written directly: they neither re-clamp Value nor repaint.
    double MinValue = 0;
    double MaxValue = 100;
    // Pixels of vertical mouse travel for the whole range.  A knob with
    // Sensitivity 0 ignores drags instead of dividing by zero.
    int32_t Sensitivity = 100;

    double Value() const { return value_; }
    // Clamps into the interval between the two bounds, whichever is larger;
    // equal bounds clamp nothing.  Setting the value the knob already has
    // does nothing; a NaN is ignored.  Never fires OnChange.
    void SetValue(double value);

    // The background the knob is drawn on, as the surrounding window's.
    int Color() const { return color_; }
    void SetColor(int color);
    int KnobColor() const { return knobColor_; }
    void SetKnobColor(int color);
    int IndicatorColor() const { return indicatorColor_; }
    void SetIndicatorColor(int color);
    // Clips the control to its disc.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    // A disabled knob is drawn but takes no mouse input.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    bool Dragging() const { return dragging_; }
    int32_t DragStartY() const { return dragStartY_; }
    double DragStartValue() const { return dragStartValue_; }

    // Mouse input in client pixels, as the view receives it.
    void MouseDown(Button button, int y);
    void MouseMove(int y);
    void MouseUp(Button button);

    // The angle of the indicator in radians, measured from straight down and
    // turning clockwise on screen: 0.5 at MinValue, pi half way, 2 pi - 0.5 at
    // MaxValue.  With equal bounds (no indicator) it is 0.5.
    double indicatorAngle() const;
    // Whether an indicator is drawn at all (the bounds differ).
    bool hasIndicator() const { return MinValue != MaxValue; }
    // The indicator line of a knob `width` pixels wide: from radius W/6 to
    // radius 10W/27, both ends rounded to whole pixels.
    QLine indicatorLine(int width) const;

    // Fired after every drag step, also when the value stayed at a bound.
    std::function<void()> OnChange;
    // Fired before a move is applied, so the handler sees the old value.
    std::function<void()> OnMouseMove;
    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseUp;

signals:
    // The knob should be drawn again when convenient.
    void repaintRequested();
    // The knob must be drawn again before the current mouse event returns.
    void paintNow();
    // Transparent changed: the clip region must follow.
    void shapeChanged();

private:
    double value_ = 0;
    int color_ = ButtonFace;
    int knobColor_ = Grey;
    int indicatorColor_ = White;
    bool transparent_ = false;
    bool enabled_ = true;
    bool dragging_ = false;
    int32_t dragStartY_ = 0;
    double dragStartValue_ = 0;
};

} // namespace dt
