#pragma once

#include "ui/FormView.h"

#include <vector>

class QLabel;
class QScrollArea;

namespace dt {

class TKit_List;

// The kit list panel: the kit's instruments as a column of labels.
class KitListView : public FormView {
    Q_OBJECT
public:
    explicit KitListView(TKit_List& kitList, QWidget* parent = nullptr);

private:
    void rebuild();

    TKit_List& kitList_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace dt
