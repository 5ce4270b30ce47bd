#pragma once

#include "ui/FormView.h"

namespace dt {

class TSamples;

// The extra samples drawer: 32 slot buttons in groups of four, numbered,
// in a scroll box; the background slides the drawer.
class ExtraSamplesView : public FormView {
    Q_OBJECT
public:
    explicit ExtraSamplesView(TSamples& samples, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSamples& samples_;
};

} // namespace dt
