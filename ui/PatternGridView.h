#pragma once

#include <QAbstractScrollArea>

#include <functional>

namespace dt {

class GridModel;

// Draws a string grid model: fixed rows at the top and a fixed column at
// the left that never scroll, the step rows below scrolling vertically.
// It edits nothing itself: clicks move the current cell and selection and
// are then reported, keys are reported.
class PatternGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PatternGridView(GridModel& model, int cellWidth, int cellHeight, QWidget* parent = nullptr);

    // Called after a mouse button was released over a cell (the button).
    std::function<void(Qt::MouseButton)> onMouseUp;
    // Called for a typed character; return true when it was handled.
    std::function<void(char)> onKeyPress;
    // Called for a key going down; return true when it was handled.
    std::function<bool(int key)> onKeyDown;

    // The cell under a viewport point, or (-1, -1).
    QPoint cellAt(const QPoint& point) const;
    // The viewport rectangle of a cell (visible or not).
    QRect cellRect(int column, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();
    void ensureCurrentVisible();
    int firstScrolledRow() const;

    GridModel& model_;
    int cellWidth_;
    int cellHeight_;
    QPoint anchor_{-1, -1};
    bool selecting_ = false;
    int cursorRow_ = -1;
};

} // namespace dt
