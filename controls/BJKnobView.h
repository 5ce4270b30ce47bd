#pragma once

#include "controls/BJKnob.h"

#include <QPointer>
#include <QWidget>

namespace dt {

// Draws a TBJKnob as a shaded disc with an indicator line and feeds it the
// mouse.  The widget keeps itself square (height follows width) and, while
// the knob is Transparent, clips itself to the disc.
class BJKnobView : public QWidget {
    Q_OBJECT
public:
    explicit BJKnobView(TBJKnob* knob, QWidget* parent = nullptr);

    TBJKnob* knob() const { return knob_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {45, 45}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyShape();

    QPointer<TBJKnob> knob_;
};

} // namespace dt
