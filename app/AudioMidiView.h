#pragma once

#include "ui/FormView.h"

namespace dt {

class TAudioMidi;

// The "Audio and MIDI" window: the output's two choices, the JACK
// connection's check box, the MIDI input channel, what plays now, "OK".
class AudioMidiView : public FormView {
    Q_OBJECT
public:
    explicit AudioMidiView(TAudioMidi& form, QWidget* parent = nullptr);
};

} // namespace dt
