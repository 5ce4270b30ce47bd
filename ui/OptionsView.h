#pragma once

#include "ui/FormView.h"

namespace dt {

class TForm2;

// The options window: "Cell Jump" and its spin box, "OK".
class OptionsView : public FormView {
    Q_OBJECT
public:
    explicit OptionsView(TForm2& form, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm2& options_;
};

} // namespace dt
