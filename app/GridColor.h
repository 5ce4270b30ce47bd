#pragma once

#include "common/GridModel.h"
#include "common/Window.h"

namespace dt {

// The grid colour dialog: a preview grid holds the candidate colours until
// OK applies them to the pattern grid.
class TGridColor : public TForm {
    Q_OBJECT
public:
    explicit TGridColor(Forms& forms, QObject* parent = nullptr);

    GridModel StringGrid1{5, 5};

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void OKClick();
    void CancelClick();
};

} // namespace dt
