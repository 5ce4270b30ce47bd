/*
 * Builds the main window's models and wiring and resolves file names against the working folder.
 * The constructor makes the sound device first, links the tempo knob and loops box so each change
 * is written into the pattern, sets the grid's look, fills the time/bar selector, gives the knobs
 * their ranges and handlers, sets hints, captions and button pictures, and finally ties the wave
 * list to the sound device. The destructor turns both timers off and unties the wave list before
 * the members go.
 */
#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/HandlerGuard.h"
#include "sound/DXSound.h"

namespace dt {

namespace {

// The selector's entries in its index order, each a length and a time split by "|"; timeBarLength
// and timeBarTime take the two parts.
const char* const TimeBarEntries[] = {
    "16 | 4",  "16 | 8",  "16 | 16", "8  | 8",  "8  | 4",  "8  | 2",  "4  | 4",  "4  | 2 ",
    "12 | 4 ", "24 | 4 ", "24 | 8 ", "32 | 16", "32 | 8 ", "32 | 4 ", "64 | 32", "64 | 16",
    "64 | 8 ", "64 | 4 ", "3  | 3 ", "9  | 3 ", "12 | 3 ", "15 | 3 ", "7  | 4",  "7  | 7",
};

void setButton(ButtonModel& button, const char* hint)
{
    button.setHint(hint);
}

void setCaption(LabelModel& label, const char* caption)
{
    label.setCaption(caption);
}

} // namespace

TSequence::TSequence(Forms& forms_, QObject* parent)
    : TForm(forms_, "Drumtide Pro v6.0", 541, 501, true, parent), DXSound1(std::make_unique<TDXSound>(this))
{
    // The knob and the loops box write the pattern before anyone else
    // hears of their change: a listener reads the pattern as it now is.
    connect(&Delay, &TBJKnob::repaintRequested, this, [this] { pattern_.setTempo(knobTempo(Delay.Value())); });
    // Like the knob above: the pattern holds the new loop count before anything else hears of it.
    connect(&Loop, &ControlModel::changed, this, [this] { pattern_.setLoops(Loop.value()); });
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);

    // The cursor starts on (1, 2), the first cell past the fixed ones set here.
    StringGrid1.setFixed(1, 2);
    StringGrid1.setColor(DefaultGridColor);
    StringGrid1.setFontColor(DefaultGridFontColor);
    StringGrid1.setHeight(272);
    StringGrid1.setCurrent(1, 2);
    ComboBox1.setVisible(false);

    TimeBar.setHint("Time/Beat Selector");
    for (const char* entry : TimeBarEntries)
        TimeBar.add(entry);
    setCaption(Label15, "Time/Bar");

    // The range runs from 140 down to 5; knobTempo rounds a knob value and keeps it within this
    // range.
    Delay.MinValue = 140;
    Delay.MaxValue = 5;
    Delay.Sensitivity = 200;
    Delay.SetKnobColor(0x000000);
    Delay.SetIndicatorColor(0x808080);
    Delay.SetTransparent(true);
    // Knob and timer handlers run through guarded with the window's dialogs; the name and loops
    // boxes below call theirs directly.
    Delay.OnMouseMove = [this] { guarded(dialogs(), [this] { DelayMouseMove(); }); };
    // The start readout agrees with StepDelay 60: tempoReadout gives 7200 / 60 = 120.
    Label6.setCaption("120");
    setCaption(Label5, "BPM");
    setCaption(Label16, "+");
    setCaption(Label17, "_");
    // Pan runs from -2000 to 2000.
    Panning.MinValue = -2000;
    Panning.MaxValue = 2000;
    Panning.Sensitivity = 100;
    Panning.SetKnobColor(0x808080);
    Panning.SetIndicatorColor(0x000000);
    Panning.SetTransparent(true);
    Panning.OnMouseDown = [this] { guarded(dialogs(), [this] { PanningMouseDown(); }); };
    Panning.OnMouseMove = [this] { guarded(dialogs(), [this] { PanningMouseMove(); }); };
    DXTimer2.OnTimer = [this] { guarded(dialogs(), [this] { DXTimer2Timer(); }); };
    DXTimer1.OnTimer = [this] { guarded(dialogs(), [this] { DXTimer1Timer(); }); };

    Edit2.setHint("Pattern Name");
    Edit2.setText("Name");
    Edit2.onChange = [this] { Edit2Change(); };
    setCaption(Label13, "Pattern name");
    Loop.setHint("Set loops in pattern");
    // At least one loop, with no upper limit but the int range.
    Loop.setRange(1, INT32_MAX);
    Loop.setValue(1);
    Loop.onChange = [this] { LoopChange(); };
    setCaption(Label14, "Loops");
    setCaption(Label1, "Pattern Library");
    setCaption(Label2, "Play List");

    setButton(LibBin, "Delete from pattern library");
    setButton(SongBin, "Delete checked from play list");
    setButton(BitBtn3, "Play pattern");
    setButton(BitBtn5, "Repeat Pattern");
    // Both repeat switches and global speed start off, shown by their off pictures.
    BitBtn5.setPicture(RepeatOffPicture);
    setButton(BitBtn4, "Stop");
    setButton(BitBtn6, "Play instrument");
    setButton(BitBtn14, "Clear pattern");
    setButton(BitBtn7, "Play, play list");
    setButton(BitBtn8, "Repeat song");
    BitBtn8.setPicture(RepeatOffPicture);
    setButton(BitBtn10, "Render song to wave");
    setButton(BitBtn12, "Set global speed");
    BitBtn12.setPicture(GlobalSpeedOffPicture);
    setButton(BitBtn9, "Clear all");
    setButton(BitBtn13, "Update new time/bar settings");
    setButton(BitBtn11, "Save pattern");

    MusicPad.setVisible(false);
    ProgressBar1.setVisible(false);
    // The wave list plays on the device the initializer made, so it can be set only once that
    // exists.
    DXWaveList1.SetDXSound(DXSound1.get());
}

TSequence::~TSequence()
{
    // The timers stop first so no tick runs while the window is torn down; the wave list lets go
    // of DXSound1, which is destroyed after this body.
    DXTimer1.SetEnabled(false);
    DXTimer2.SetEnabled(false);
    DXWaveList1.SetDXSound(nullptr);
}

std::string TSequence::InWorkingFolder(const std::string& name) const
{
    // An absolute name is taken as it is, with no case matching.
    if (!name.empty() && name.front() == '/')
        return name;
    // Before start-up has stored the working folder, it is the current one.
    const std::string folder = WorkingFolder.empty() ? currentFolderText() : WorkingFolder;
    // A name such as "power.dxg" is joined to the folder, then matched to the file whatever its
    // case.
    return resolveCaseInsensitive(joinPath(folder, name));
}

} // namespace dt
