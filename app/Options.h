#pragma once

#include "common/Window.h"

namespace dt {

// The options window: the cell jump used after a level digit is typed.
class TForm2 : public TForm {
    Q_OBJECT
public:
    explicit TForm2(Forms& forms, QObject* parent = nullptr);

    LabelModel Label1; // "Cell Jump"
    // The spin box's text; the person may type anything into it.
    EditModel SpinEdit1;
    ButtonModel Button1; // "OK"

    void FormShow();
    void Button1Click();
};

} // namespace dt
