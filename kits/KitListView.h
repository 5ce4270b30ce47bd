#pragma once

#include "ui/FormView.h"

#include <vector>

class QLabel;
class QRegion;
class QScrollArea;

namespace dt {

class TKit_List;

// The panel's outline: a rounded rectangle that cuts away the caption bar.
QRegion kitListShape();

// The kit list panel: the kit's instruments as a column of labels.
class KitListView : public FormView {
    Q_OBJECT
public:
    explicit KitListView(TKit_List& kitList, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();

    TKit_List& kitList_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace dt
