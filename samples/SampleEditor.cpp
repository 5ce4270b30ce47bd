/*
 * Implements the sample editor on top of the SlotBank. It opens a sound into the active slot,
 * shows a slot's pan, volume and frequency on two knobs and the pitch bar, and sends the person's
 * changes back to the bank. Slot numbers pass through activeSlot, which falls back to slot 1 while
 * ActiveSample is 0 or out of range. After Play, the Timer checks the stream every 100 ms,
 * stopping it and re-enabling Play once playback has ended. The controls stay disabled until a
 * file is opened or the bank reports a loaded sound.
 */
#include "samples/SampleEditor.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"
#include "sound/SoundFileImport.h"

#include <algorithm>
#include <stdexcept>

namespace dt {

TMainForm::TMainForm(Forms& forms_, QObject* parent) : TForm(forms_, "Sample1", 233, 122, false, parent)
{
    window.setStayOnTop(true);
    Label1.setCaption("Pitch by semitone");
    Label3.setCaption("1");
    PlayButton.setHint("Play sound");
    // Knob values are hundredths of the stream's own volume and pan units: a volume knob at 100
    // becomes 10000 through the * 100 in VolumeTrackBarChange.
    VolumeTrackBar.MinValue = -40;
    VolumeTrackBar.MaxValue = 100;
    VolumeTrackBar.SetKnobColor(0x0000FF);
    VolumeTrackBar.SetIndicatorColor(0x800080);
    VolumeTrackBar.SetTransparent(true);
    PanTrackBar.MinValue = -40;
    PanTrackBar.MaxValue = 40;
    PanTrackBar.SetKnobColor(0x00FFFF);
    PanTrackBar.SetIndicatorColor(0xFF0000);
    PanTrackBar.SetTransparent(true);
    FrequencyTrackBar.setRange(kPitchBarLowest, kPitchBarHighest);
    FrequencyTrackBar.setPosition(kPitchBarLowest);
    // The bar stays disabled at its lowest position until a sound is loaded.
    FrequencyTrackBar.setEnabled(false);
    Button1.setCaption("OK");
    GlobalFocusItem.setCaption("&GlobalFocus");
    GlobalFocusItem.setChecked(true);
    Timer.setInterval(100);
    // Only the person's moves reach the handlers; setting a knob or the
    // bar by program changes no stream.
    VolumeTrackBar.OnChange = [this] { guarded(dialogs(), [this] { VolumeTrackBarChange(); }); };
    PanTrackBar.OnChange = [this] { guarded(dialogs(), [this] { PanTrackBarChange(); }); };
    FrequencyTrackBar.onChange = [this] { guarded(dialogs(), [this] { FrequencyTrackBarChange(); }); };
    // A watch that fails (the slot lost its file) ends the watch: the box
    // is shown once, not every 100 ms.
    connect(&Timer, &QTimer::timeout, this, [this] {
        if (!guarded(dialogs(), [this] { TimerTimer(); })) {
            Timer.stop();
            // Play is enabled again so another attempt can be made after the failed watch.
            PlayButton.setEnabled(true);
        }
    });
    // A pattern or song that brings a real sound makes the controls usable;
    // a song's frequency shows on the pitch bar without changing a stream.
    if (forms.slotBank) {
        connect(forms.slotBank, &SlotBank::soundLoaded, this, &TMainForm::EnableSlotControls);
        connect(forms.slotBank, &SlotBank::frequencyLoaded, this, &TMainForm::ShowFrequency);
    }
}

TMainForm::~TMainForm()
{
    Timer.stop();
}

SlotBank& TMainForm::bank() const
{
    // Every slot operation goes through here, so a form without a bank fails with logic_error
    // instead of dereferencing null.
    if (!forms.slotBank)
        throw std::logic_error("the sample editor has no sample slots");
    return *forms.slotBank;
}

void TMainForm::FormCreate()
{
    // The slots' device is this window's; a blank file that cannot be read
    // ends the creation here.
    bank().open(*this);
    // The window is placed the same way as on every later show.
    FormShow();
}

void TMainForm::FormShow()
{
    const auto& main = forms.Sequence->window;
    window.setPosition(main.left(), main.top());
}

int TMainForm::activeSlot() const
{
    // ActiveSample 0 or 33 gives 1; 7 gives 7.
    return ActiveSample >= 1 && ActiveSample <= SlotCount ? ActiveSample : 1;
}

TAudioFileStream& TMainForm::ActiveStream() const
{
    return bank().stream(activeSlot());
}

void TMainForm::ShowSampleSettings(int slot)
{
    const TAudioFileStream& stream = bank().stream(slot);
    // The stream holds a hundred times the knob value, and the division rounds half to even: 250
    // becomes knob 2, and 350 becomes 4.
    PanTrackBar.SetValue(static_cast<double>(roundHalfEven(static_cast<double>(stream.Pan()) * 0.01)));
    VolumeTrackBar.SetValue(static_cast<double>(roundHalfEven(static_cast<double>(stream.Volume()) * 0.01)));
    // The range is fitted before the position is set, so a rate above the old top is not clamped
    // to it.
    fitPitchBar(stream);
    FrequencyTrackBar.setPosition(stream.Frequency());
}

void TMainForm::fitPitchBar(const TAudioFileStream& stream)
{
    int highest = kPitchBarHighest;
    if (stream.WaveStream())
        highest = std::max(highest, static_cast<int>(stream.FormatInfo().samplesPerSec));
    FrequencyTrackBar.setRange(kPitchBarLowest, highest);
}

void TMainForm::enableControls(bool enabled)
{
    PlayButton.setEnabled(enabled);
    PanTrackBar.SetEnabled(enabled);
    VolumeTrackBar.SetEnabled(enabled);
    FrequencyTrackBar.setEnabled(enabled);
}

void TMainForm::EnableSlotControls()
{
    enableControls(true);
}

void TMainForm::ShowFrequency(int frequency)
{
    FrequencyTrackBar.setPosition(frequency);
}

void TMainForm::FileCloseClick()
{
    Timer.stop();
    enableControls(false);
}

void TMainForm::FileEndClick()
{
    Close();
}

void TMainForm::FileOpenClick()
{
    UserDialogs::FileRequest request;
    request.title = "Open";
    request.filter = kSoundFileFilter;
    request.defaultExtension = "wav";
    request.folder = forms.Sequence->WorkingFolder;
    const auto chosen = dialogs().openFile(request);
    // A cancelled dialog or an empty choice leaves the slot and the controls unchanged.
    if (!chosen || chosen->empty())
        return;
    OpenIntoActiveSlot(*chosen);
}

void TMainForm::OpenIntoActiveSlot(const std::string& path)
{
    // Closing first stops the playback watch and disables the controls; they come back only if the
    // open reaches enableControls.
    FileCloseClick();
    try {
        window.setCaption("Drumtide - " + fileNamePart(path));
        SlotBank& slotBank = bank();
        // The caption is renamed only when ActiveSample is a real slot, not when activeSlot has
        // fallen back to 1.
        if (ActiveSample == activeSlot())
            slotBank.setCaption(ActiveSample, slotCaption(path));
        // This reference is taken before openFile and used after it, so the bank must keep the
        // same stream object for the slot.
        TAudioFileStream& stream = ActiveStream();
        // A sound in another format plays from its converted copy.
        slotBank.openFile(activeSlot(), path, forms.Sequence->WorkingFolder);
        slotBank.askOutputFormat(activeSlot());
        enableControls(true);
        // A new sound starts with pan and volume 0 on both the stream and the knobs. SetValue does
        // not call the knobs' OnChange, so the bank is set directly.
        slotBank.setPan(activeSlot(), 0);
        slotBank.setVolume(activeSlot(), 0);
        PanTrackBar.SetValue(0);
        VolumeTrackBar.SetValue(0);
        fitPitchBar(stream);
        FrequencyTrackBar.setPosition(stream.Frequency());
        // The loaded sound's own frequency becomes the slot's base frequency.
        slotBank.setBaseFrequency(activeSlot(), stream.Frequency());
    } catch (...) {
        // On any failure the controls end up disabled and the timer stopped, then the exception
        // passes on to the caller's guard.
        FileCloseClick();
        throw;
    }
}

void TMainForm::PanTrackBarChange()
{
    // A knob at -1.5 becomes a pan of -150.
    bank().setPan(activeSlot(), roundHalfEvenInt(PanTrackBar.Value() * 100));
}

void TMainForm::VolumeTrackBarChange()
{
    bank().setVolume(activeSlot(), roundHalfEvenInt(VolumeTrackBar.Value() * 100));
}

void TMainForm::FrequencyTrackBarChange()
{
    // The bar's position is in Hz and is passed on unchanged.
    bank().setFrequency(activeSlot(), FrequencyTrackBar.position());
}

void TMainForm::shiftPitch(int cents)
{
    // The arrows pass -100 or 100 cents, one semitone. When the bank reports no shift, the bar and
    // playback are left alone.
    if (!bank().shiftPitch(activeSlot(), cents))
        return;
    FrequencyTrackBar.setPosition(ActiveStream().Frequency());
    // The shifted sound plays at once, so the new pitch can be heard.
    bank().play(activeSlot());
}

void TMainForm::PlayButtonClick()
{
    bank().play(activeSlot());
    // The timer then watches for the end of playback.
    Timer.start();
}

void TMainForm::TimerTimer()
{
    TAudioFileStream& stream = ActiveStream();
    if (stream.Playing())
        return;
    // The position is reset both before and after Stop, so the next Play starts from the
    // beginning.
    stream.SetPosition(0);
    stream.Stop();
    stream.SetPosition(0);
    PlayButton.setEnabled(true);
    Timer.stop();
}

void TMainForm::GlobalFocusItemClick()
{
    // The check flips first; with no device, only the check changes.
    GlobalFocusItem.setChecked(!GlobalFocusItem.checked());
    TDXSound* device = bank().device();
    if (!device)
        return;
    TDXSoundOptions options = device->Options();
    // soGlobalFocus is set or cleared as one bit, and the other options are kept.
    if (GlobalFocusItem.checked())
        options |= soGlobalFocus;
    else
        options &= ~static_cast<TDXSoundOptions>(soGlobalFocus);
    device->SetOptions(options);
    // The active stream's buffer is recreated after the option changes. The lookup uses
    // ActiveSample as it stands, not the fallback slot 1.
    if (TAudioFileStream* stream = bank().find(ActiveSample))
        stream->RecreateBuffer();
}

void TMainForm::Button1Click()
{
    // The active slot's sound stops before the window closes.
    ActiveStream().Stop();
    Close();
}

} // namespace dt
