#include "controls/BJKnobView.h"

#include "common/Numbers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <numbers>

namespace dt {

namespace {

QColor toQColor(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The outline of an ellipse whose bounding box is given the platform way,
// right and bottom edges excluded: a one-pixel pen then covers exactly the
// pixels from (left, top) to (right - 1, bottom - 1).
QRectF outlineBox(int left, int top, int right, int bottom)
{
    return QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
}

double rayAngleDegrees(QPointF centre, QPoint through)
{
    // Screen y grows downwards, angles grow counter-clockwise on screen.
    return std::atan2(centre.y() - through.y(), through.x() - centre.x()) * 180.0 / std::numbers::pi;
}

// An arc of the ellipse in the box, counter-clockwise from the ray through
// `start` to the ray through `end`, both rays from the box's centre.
void drawArc(QPainter& painter, int left, int top, int right, int bottom, QPoint start, QPoint end)
{
    const QPointF centre((left + right) / 2.0, (top + bottom) / 2.0);
    const double from = rayAngleDegrees(centre, start);
    double span = rayAngleDegrees(centre, end) - from;
    while (span <= 0)
        span += 360;
    painter.drawArc(outlineBox(left, top, right, bottom), static_cast<int>(std::lround(from * 16)),
                    static_cast<int>(std::lround(span * 16)));
}

void paintKnob(QPainter& painter, const TBJKnob& knob, int w)
{
    const int h = w;
    auto at = [](double fraction, int size) { return roundHalfEvenInt(fraction * size); };
    auto pen = [&](int color, int width = 1) {
        painter.setPen(QPen(toQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };

    painter.fillRect(QRect(0, 0, w, h), toQColor(knob.Color()));

    pen(TBJKnob::Black);
    painter.setBrush(toQColor(knob.KnobColor()));
    painter.drawEllipse(outlineBox(0, 0, w, w));
    painter.setBrush(Qt::NoBrush);

    // Outer shadow on the background, lower right.
    pen(MixColors(TBJKnob::Black, 1, knob.Color(), 2));
    drawArc(painter, 0, -1, w + 1, w + 1, {at(0.4, w), h + 1}, {w + 1, at(0.4, h)});
    pen(MixColors(TBJKnob::Black, 2, knob.Color(), 2));
    drawArc(painter, 0, -1, w + 1, w + 1, {at(0.9, w), h + 1}, {w + 1, at(0.9, h)});

    // Rim.
    pen(MixColors(TBJKnob::Black, 1, knob.KnobColor(), 3));
    painter.drawEllipse(outlineBox(1, 1, w - 1, w - 1));
    pen(knob.KnobColor());
    painter.drawEllipse(outlineBox(2, 2, w - 2, w - 2));

    // Highlights upper left, shadows lower right, on the rim's inner ellipse.
    const struct {
        int color;
        double fraction;
        bool highlight;
    } bands[] = {
        {MixColors(TBJKnob::White, 1, knob.KnobColor(), 2), 0.7, true},
        {MixColors(TBJKnob::White, 2, knob.KnobColor(), 1), 0.4, true},
        {TBJKnob::White, 0.2, true},
        {MixColors(TBJKnob::Black, 1, knob.KnobColor(), 2), 0.5, false},
        {MixColors(TBJKnob::Black, 2, knob.KnobColor(), 1), 0.8, false},
    };
    for (const auto& band : bands) {
        pen(band.color);
        if (band.highlight)
            drawArc(painter, 2, 2, w - 2, w - 2, {at(band.fraction, w), -1}, {-1, at(band.fraction, h)});
        else
            drawArc(painter, 2, 2, w - 2, w - 2, {at(band.fraction, w), h + 1}, {w + 1, at(band.fraction, h)});
    }

    if (!knob.hasIndicator())
        return;
    pen(knob.IndicatorColor(), 2);
    painter.drawLine(knob.indicatorLine(w));
}

TBJKnob::Button toKnobButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TBJKnob::Button::Left;
    case Qt::RightButton:
        return TBJKnob::Button::Right;
    default:
        return TBJKnob::Button::Middle;
    }
}

} // namespace

BJKnobView::BJKnobView(TBJKnob* knob, QWidget* parent) : QWidget(parent), knob_(knob)
{
    // The knob's pan handler runs on plain moves too, without a button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(knob, &TBJKnob::repaintRequested, this, [this] {
        setEnabled(knob_->Enabled());
        update();
    });
    connect(knob, &TBJKnob::paintNow, this, qOverload<>(&QWidget::repaint));
    connect(knob, &TBJKnob::shapeChanged, this, &BJKnobView::applyShape);
    applyShape();
}

void BJKnobView::applyShape()
{
    if (knob_ && knob_->Transparent())
        setMask(QRegion(0, 0, width() + 1, height() + 1, QRegion::Ellipse));
    else
        clearMask();
}

void BJKnobView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (height() != width()) {
        resize(width(), width());
        return;
    }
    applyShape();
}

void BJKnobView::paintEvent(QPaintEvent*)
{
    if (!knob_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintKnob(painter, *knob_, width());
}

void BJKnobView::mousePressEvent(QMouseEvent* event)
{
    if (knob_)
        knob_->MouseDown(toKnobButton(event->button()), event->position().toPoint().y());
}

void BJKnobView::mouseMoveEvent(QMouseEvent* event)
{
    if (knob_)
        knob_->MouseMove(event->position().toPoint().y());
}

void BJKnobView::mouseReleaseEvent(QMouseEvent* event)
{
    if (knob_)
        knob_->MouseUp(toKnobButton(event->button()));
}

} // namespace dt
