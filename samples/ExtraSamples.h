#pragma once

#include "common/Window.h"

namespace dt {

// The extra samples drawer docked at the main window's left: one button
// per sample slot.
class TSamples : public TForm {
    Q_OBJECT
public:
    explicit TSamples(Forms& forms, QObject* parent = nullptr);

    void FormCreate();
};

} // namespace dt
