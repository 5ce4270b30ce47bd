#pragma once

#include "ui/FormView.h"

namespace dt {

class TGridColor;

// The grid colour dialog: "Background" and "Text" choose colours for the
// preview grid; OK applies them to the pattern grid.
class GridColorView : public FormView {
    Q_OBJECT
public:
    explicit GridColorView(TGridColor& dialog, QWidget* parent = nullptr);
};

} // namespace dt
