#pragma once

#include "ui/FormView.h"

class QScrollArea;

namespace dt {

class TMakit;

// The kit maker: a tool bar ("Listern", "Add new sample", "Save kit") over
// a scroll box of rows, each a radio button, the name and a "..." button.
class KitMakerView : public FormView {
    Q_OBJECT
public:
    explicit KitMakerView(TMakit& maker, QWidget* parent = nullptr);

protected:
    // Sound files dropped on the window become rows of the kit; a kit of
    // another program (drumkit.xml, its folder, .h2drumkit, .sfz) is
    // imported.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();

    TMakit& maker_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace dt
