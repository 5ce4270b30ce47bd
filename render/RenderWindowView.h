#pragma once

#include "ui/FormView.h"

namespace dt {

class TForm1;

// The render window on screen: "Now Adding:" and the name of the sound
// being mixed, in a small window that stays on top and has no close box.
class RenderWindowView : public FormView {
    Q_OBJECT
public:
    explicit RenderWindowView(TForm1& form, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm1& form1_;
};

} // namespace dt
