#pragma once

#include "common/Window.h"
#include "music/Timeline.h"

#include <functional>
#include <string>

namespace dt {

class TSequence;

namespace wavaudio {
class TWave;
}

// The render window: asks for the output file, mixes the song that the
// main window has prepared (its steps, the instruments it uses and their
// copies in the temp folder) into one 16-bit stereo WAV file, and
// shows which sound is being added while it runs.
class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(Forms& forms, QObject* parent = nullptr);

    LabelModel Label1; // "Now Adding:"
    LabelModel Label2; // the sound being added

    // Sound by sound through the WAV class, every hit reloading its file
    // (the reference), or window by window (the same bytes, much faster).
    enum class MixMethod { Windowed, SoundBySound };
    MixMethod Method = MixMethod::Windowed;
    // When the chosen file cannot be written, save to the working folder's
    // "Temp.wav" after telling the person.  Off, the failure is passed on.
    bool FallbackSave = true;
    // Lets pending events run while mixing, so that "Stop" can be pressed;
    // the Qt event loop's unless replaced.
    std::function<void()> ProcessMessages;

    // The song to mix, by the render's rules (RenderPlan.h), as the main
    // window hands it over; emptied when the render ends.
    music::Timeline Song;

    // Called by the main window once the song is prepared.
    void Button1Click();
    void FormShow();
    // True while a render is mixing or saving.
    bool Rendering() const { return rendering_; }

private:
    // False when the person stopped the render.
    bool mixSoundBySound(TSequence& sequence, wavaudio::TWave& output, wavaudio::TWave& source);
    bool mixWindowed(TSequence& sequence, wavaudio::TWave& output, wavaudio::TWave& source);
    // Mixes and saves; false when the person stopped the render.
    bool render(TSequence& sequence, const std::string& chosen);
    // Saves in the chosen file's type; false when the person stopped the
    // encoding of a compressed file.
    bool save(TSequence& sequence, wavaudio::TWave& output, const std::string& chosen);
    void processMessages();

    bool rendering_ = false;
};

} // namespace dt
