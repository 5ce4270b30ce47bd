/*
 * Connects the main window's sequencer to the render. It writes the copies the mix reads: the
 * kit's sounds and the sample slots' files. It maps an instrument index to a kit sound's or a
 * sample slot's render settings, and starts a render from the play list's selected entry.
 * RendorClick first refuses a second render or an empty play list and stops a running playback. It
 * then writes the copies, builds the timeline, records the instruments it uses, and moves the
 * timeline into Form1 before pressing its button.
 */
#include "sequencer/Sequencer.h"

#include "render/RenderCopies.h"
#include "render/RenderFromWindow.h"
#include "render/RenderPlan.h"
#include "render/RenderWindow.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace dt {

// Collects the kit's sounds at indexes 0 .. KitLastIndex and the file names of sample slots 1 ..
// 32, then hands both to the three-argument writeRenderCopies.
void writeRenderCopies(TSequence& s)
{
    std::vector<const TWave*> kitSounds;
    for (int n = 0; n <= s.KitLastIndex; ++n)
        kitSounds.push_back(&s.DXWaveList1.Items().Items(n).Wave());
    std::vector<std::string> slotFiles;
    for (int n = 1; n <= 32; ++n) {
        // A slot whose file never opened is as good as empty.
        const TAudioFileStream* stream = s.SlotStream(n);
        std::string file = stream ? stream->FileName() : std::string();
        // A slot with no stream, no file name or the bare name "Blank.wav" all map to the working
        // folder's Blank.wav.
        if (file.empty() || file == "Blank.wav")
            file = s.InWorkingFolder("Blank.wav");
        slotFiles.push_back(file);
    }
    writeRenderCopies(s.WorkingFolder, kitSounds, slotFiles);
}

// Indexes up to KitLastIndex are kit sounds, named by ComboBox1's item and panned as DXWaveList1
// holds them. Higher indexes are sample slots counted from 1: with KitLastIndex 15, index 17 is
// slot 2.
RenderInstrument renderInstrument(const TSequence& sequence, int index)
{
    if (index <= sequence.KitLastIndex)
        return kitInstrument(sequence.WorkingFolder, index, sequence.ComboBox1.item(index),
                             sequence.DXWaveList1.Items().Items(index).Pan());
    const int slot = index - sequence.KitLastIndex;
    // A slot without a stream renders at its file's own settings.
    SlotSettings settings;
    if (const TAudioFileStream* stream = sequence.SlotStream(slot)) {
        settings.volume = stream->Volume();
        settings.pan = stream->Pan();
        settings.frequency = stream->Frequency();
    }
    return slotInstrument(sequence.WorkingFolder, sequence.KitLastIndex, slot, settings);
}

// Returns true after showing the message under `caption` when the play list has no entries, so the
// caller can stop.
bool refusedWhenEmpty(TSequence& sequence, const std::string& caption)
{
    if (sequence.SongList.count() > 0)
        return false;
    sequence.dialogs().message("The play list is empty: there is nothing to export.", caption);
    return true;
}

void TSequence::RendorClick()
{
    // Building the song passes every pattern through the grid, and the
    // temp copies serve one mix at a time: one render at a time, and never
    // under a playback.
    if ((forms.Form1 && forms.Form1->Rendering()) || stemExportRunning()) {
        dialogs().message("A song is being rendered already. Wait until it is saved, or press Stop to end it.",
                          "Render");
        return;
    }
    if (refusedWhenEmpty(*this, "Render"))
        return;
    if (DXTimer1.Enabled() || DXTimer2.Enabled())
        BitBtn4Click();

    SetPlayButtonsEnabled(false);
    MusicPad.clear();
    // With no selection (item index -1) the render starts at the first entry.
    const int start = std::max(SongList.itemIndex(), 0);

    writeRenderCopies(*this);

    music::Timeline song = BuildPlaySequence(start, renderRules());
    // The selection is put one entry before the start: with start 0 it becomes -1.
    SongList.setItemIndex(start - 1);
    if (PerPatternSpeed)
        Delay.SetValue(StepDelay);
    PlayPos = 0;
    StopMarker.clear();

    // Taken from the timeline before it is moved into Form1 below, since the moved-from value may
    // no longer hold it.
    UsedInstruments = instrumentsInOrderOfUse(song, KitLastIndex);

    if (forms.Form1) {
        forms.Form1->Song = std::move(song);
        forms.Form1->Button1Click();
    }
}

} // namespace dt
