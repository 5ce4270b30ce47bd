#pragma once

#include "common/Window.h"
#include "controls/BJKnob.h"

#include <array>
#include <memory>

namespace dt {

class TAudioFileStream;
class TDXSound;

// The sample editor: owns the 32 sample slotRecords' streams and its own sound
// device; loads WAV files into the slotRecords and tunes their volume, pan and
// pitch.  Hidden until a slot is chosen.
class TMainForm : public TForm {
    Q_OBJECT
public:
    static constexpr int SlotCount = 32;

    explicit TMainForm(Forms& forms, QObject* parent = nullptr);
    ~TMainForm() override;

    // The slot the editor works on, 1 .. 32; 0 until one is chosen.
    int ActiveSample = 0;

    std::unique_ptr<TDXSound> DXSound;
    // Indexed by slot number 1 .. 32 (index 0 unused).  Every slot always
    // has its stream object, also after its file failed to open.
    std::array<std::unique_ptr<TAudioFileStream>, SlotCount + 1> SampleStreams;
    std::array<int, SlotCount + 1> BaseFrequencies{};
    std::array<int, SlotCount + 1> PitchCents{};

    // The controls that load files and tune the active slot.
    ButtonModel PlayButton;
    TBJKnob VolumeTrackBar;
    TBJKnob PanTrackBar;
    TrackBarModel FrequencyTrackBar;

    // Loading a pattern or song that names a real sample makes the
    // controls usable; the pitch bar shows a frequency without changing
    // any stream.
    void EnableSlotControls();
    void ShowFrequency(int frequency);

    void FormCreate();
    void FormShow();

private:
    // Opens the device and the 32 slot streams on "Blank.wav".
    void CreateSlotStreams();
};

} // namespace dt
