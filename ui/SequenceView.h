/*
 * Declares the window widget that keeps a reference to one TSequence, a grid view pointer and the
 * menus it builds, and that takes its own close, drag-and-drop, key, mouse and paint events.
 */
#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QMenu;

namespace dt {

class TSequence;
class PatternGridView;

// The main window's widgets at their places, bound to TSequence's models.
class SequenceView : public QWidget {
    Q_OBJECT
public:
    explicit SequenceView(TSequence& sequence, QWidget* parent = nullptr);

    TSequence& sequence() const { return sequence_; }
    PatternGridView* grid() const { return grid_; }
    // at() checks the bounds: a negative index turns into a huge size_t, so it throws
    // std::out_of_range just like an index past the end.
    QMenu* menu(int index) const { return menus_.at(static_cast<size_t>(index)); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildButtons();
    void buildLists();
    void buildKnobs();
    void buildBottomRow();
    void buildMenus();
    QLabel* caption(const QString& text, int left, int top, bool bold = true);

    // A reference, so the sequence must outlive this view.
    TSequence& sequence_;
    PatternGridView* grid_ = nullptr;
    std::vector<QMenu*> menus_;
};

} // namespace dt
