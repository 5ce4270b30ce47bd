#pragma once

#include "ui/FormView.h"

namespace dt {

class TMainForm;

// The sample editor: pitch arrows and bar, volume and pan knobs, the round
// play button, "OK", and the File and Option menus.
class SampleEditorView : public FormView {
    Q_OBJECT
public:
    explicit SampleEditorView(TMainForm& editor, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainForm& editor_;
};

} // namespace dt
