#pragma once

#include "common/Window.h"
#include "controls/BJKnob.h"
#include "music/Song.h"

#include <QTimer>

namespace dt {

class SlotBank;
class TAudioFileStream;

// The sample editor: loads WAV files into the sample slots (the program's
// SlotBank, whose device is this window's) and tunes their volume, pan and
// pitch.  Hidden until a slot is chosen.
class TMainForm : public TForm {
    Q_OBJECT
public:
    static constexpr int SlotCount = music::kSlotCount;
    // The pitch bar's range in Hz; its top reaches a sound's own rate where
    // that is higher, so the bar can show it and a nudge stays near it.
    static constexpr int kPitchBarLowest = 4410;
    static constexpr int kPitchBarHighest = 44100;

    explicit TMainForm(Forms& forms, QObject* parent = nullptr);
    ~TMainForm() override;

    // The slot the editor works on, 1 .. 32; 0 until one is chosen.
    int ActiveSample = 0;

    // The controls that load files and tune the active slot.
    LabelModel Label1;  // "Pitch by semitone"
    LabelModel Label3;  // the active slot's number
    ButtonModel Image1; // one semitone down
    ButtonModel Image2; // one semitone up
    ButtonModel PlayButton;
    TBJKnob VolumeTrackBar;
    TBJKnob PanTrackBar;
    TrackBarModel FrequencyTrackBar;
    ButtonModel Button1; // "OK"
    ButtonModel GlobalFocusItem;
    QTimer Timer;

    void FormCreate();
    void FormShow();
    void ShowSampleSettings(int slot);
    void FileOpenClick();
    // The open's work without its dialog: the file goes into the active
    // slot (a file dropped on a slot, a sound given on the command line).
    void OpenIntoActiveSlot(const std::string& path);
    void FileCloseClick();
    void FileEndClick();
    void PanTrackBarChange();
    void VolumeTrackBarChange();
    void FrequencyTrackBarChange();
    void Image1Click() { shiftPitch(-100); }
    void Image2Click() { shiftPitch(100); }
    void PlayButtonClick();
    void TimerTimer();
    void GlobalFocusItemClick();
    void Button1Click();

    // Loading a pattern or song that names a real sample makes the
    // controls usable; the pitch bar shows a frequency without changing
    // any stream.
    void EnableSlotControls();
    void ShowFrequency(int frequency);

    TAudioFileStream& ActiveStream() const;

private:
    SlotBank& bank() const;
    // ActiveSample, or slot 1 before a slot was chosen.
    int activeSlot() const;
    void shiftPitch(int cents);
    void fitPitchBar(const TAudioFileStream& stream);
    void enableControls(bool enabled);
};

} // namespace dt
