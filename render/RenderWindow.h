#pragma once

#include "common/Window.h"

namespace dt {

// The render window: shows which sound is being mixed into the song's WAV
// file while a render runs.
class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(Forms& forms, QObject* parent = nullptr);

    LabelModel Label1; // "Now Adding:"
    LabelModel Label2; // the sound being added
};

} // namespace dt
