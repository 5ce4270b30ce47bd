#pragma once

#include "common/Window.h"

namespace dt {

// The sample editor: loads WAV files into the 32 sample slots and tunes
// their volume, pan and pitch.  Hidden until a slot is chosen.
class TMainForm : public TForm {
    Q_OBJECT
public:
    explicit TMainForm(Forms& forms, QObject* parent = nullptr);

    // The slot the editor works on, 1 .. 32; 0 until one is chosen.
    int ActiveSample = 0;

    void FormCreate();
    void FormShow();
};

} // namespace dt
