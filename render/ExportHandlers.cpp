/*
 * Menu handlers for exporting the song as a MIDI file or as stems. Each one first refuses while a
 * render or a stem export runs, or while the play list is empty. It then builds the timeline from
 * the play list's selected entry on. The MIDI export makes the file's bytes before asking for a
 * name and saves them atomically. The stem export writes the temp copies and mixes them, showing
 * progress and watching for Stop through a callback.
 */
#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "render/MidiExport.h"
#include "render/RenderFromWindow.h"
#include "render/RenderPlan.h"
#include "render/RenderWindow.h"
#include "render/StemExport.h"
#include "render/WavAudio.h"

#include <QCoreApplication>

#include <algorithm>

namespace dt {

namespace {

// Raised for the whole stem mix and lowered by `finish` on both the normal and the exception path.
// refusedWhileBusy and stemExportRunning read it.
bool stemsRunning = false;

// The song from the play list's selected entry on, read from the pattern
// files, by the given player's rules.
music::Timeline exportedSong(const TSequence& s, const music::TimelineRules& rules)
{
    // A negative itemIndex is taken as 0, so the song starts at the first entry.
    return music::songTimeline(s.PlayListModel(), std::max(s.SongList.itemIndex(), 0), patternFiles(s.WorkingFolder),
                               s.KitModel(), rules);
}

// An export and a render share the temp copies: one at a time.
bool refusedWhileBusy(TSequence& s, const std::string& caption)
{
    if ((s.forms.Form1 && s.forms.Form1->Rendering()) || stemsRunning) {
        s.dialogs().message("A song is being rendered already. Wait until it is saved, or press Stop to end it.",
                            caption);
        return true;
    }
    return false;
}

std::vector<RenderInstrument> instrumentsOf(const TSequence& s, const music::Timeline& song)
{
    std::vector<RenderInstrument> instruments;
    for (const int index : usedInstruments(song, s.KitLastIndex))
        instruments.push_back(renderInstrument(s, index));
    return instruments;
}

} // namespace

bool stemExportRunning()
{
    return stemsRunning;
}

void TSequence::ExportMidiClick()
{
    if (refusedWhileBusy(*this, "Export MIDI file") || refusedWhenEmpty(*this, "Export MIDI file"))
        return;
    MidiSong song;
    // With per-pattern speed no global tempo is passed and each pattern keeps its own; otherwise
    // StepDelay holds for the whole song.
    song.song = exportedSong(*this, midiRules(PerPatternSpeed ? std::nullopt : std::optional<int>(StepDelay)));
    song.instrumentList = ComboBox1.items();
    song.kitLastIndex = KitLastIndex;
    song.instruments = instrumentsOf(*this, song.song);
    // The bytes are built before the file dialog, so a tempo the file cannot hold throws before a
    // name is asked for.
    const std::vector<uint8_t> bytes = midiFileBytes(song);

    UserDialogs::FileRequest request;
    request.title = "Export MIDI file";
    request.filter = "MIDI files (*.mid)|*.mid|All files (*.*)|*.*";
    request.folder = WorkingFolder;
    request.defaultExtension = ".mid";
    request.mustExist = false;
    const auto chosen = dialogs().saveFile(request);
    if (!chosen || chosen->empty())
        return;
    saveFileAtomic(*chosen, bytes);
}

void TSequence::ExportStemsClick()
{
    if (refusedWhileBusy(*this, "Export stems") || refusedWhenEmpty(*this, "Export stems"))
        return;
    if (DXTimer1.Enabled() || DXTimer2.Enabled())
        BitBtn4Click();
    const music::Timeline song = exportedSong(*this, renderRules());
    UserDialogs::FolderRequest request;
    request.title = "Export stems";
    request.folder = WorkingFolder;
    const auto folder = dialogs().chooseFolder(request);
    if (!folder || folder->empty())
        return;

    // While the stems mix, "Stop" (which makes "Play pattern" usable again)
    // ends the export and nothing is written.
    stemsRunning = true;
    SetPlayButtonsEnabled(false);
    ProgressBar1.setMaximum(1000);
    ProgressBar1.setPosition(0);
    ProgressBar1.setVisible(true);
    auto finish = [this] {
        stemsRunning = false;
        ProgressBar1.setVisible(false);
        SetPlayButtonsEnabled(true);
    };
    try {
        writeRenderCopies(*this);
        wavaudio::TWave source;
        exportStems(song, KitLastIndex, ComboBox1.items(), instrumentsOf(*this, song), *folder,
                    joinPath(WorkingFolder, "temp"), source, [this](double done, const std::string&) {
                        // `done` runs 0 .. 1 and the bar's scale is 0 .. 1000, so 0.4257 shows as
                        // 426.
                        ProgressBar1.setPosition(roundHalfEvenInt(done * 1000));
                        QCoreApplication::processEvents();
                        // processEvents lets a Stop click run. The callback gives true while
                        // BitBtn3 stays disabled and false once Stop has enabled it again.
                        return !BitBtn3.enabled();
                    });
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace dt
