#include "sequencer/Sequencer.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "render/MidiExport.h"
#include "render/RenderFromWindow.h"
#include "render/RenderPlan.h"
#include "render/RenderWindow.h"
#include "render/SongSequence.h"
#include "render/StemExport.h"
#include "render/WavAudio.h"

#include <QCoreApplication>

#include <algorithm>

namespace dt {

namespace {

bool stemsRunning = false;

// The tempo knob's range: the global speed plays at the knob's value.
constexpr int kTempoMin = 5;
constexpr int kTempoMax = 140;

// The song from the play list's selected entry on, as a render plays it.
std::vector<std::string> exportSequence(const TSequence& s)
{
    return songSequence(s.WorkingFolder, s.SongList.items(), std::max(s.SongList.itemIndex(), 0));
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

std::vector<RenderInstrument> instrumentsOf(const TSequence& s, const std::vector<std::string>& sequence)
{
    std::vector<RenderInstrument> instruments;
    for (const int index : usedInstruments(sequence, s.ComboBox1.items()))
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
    song.sequence = exportSequence(*this);
    song.instrumentList = ComboBox1.items();
    song.kitLastIndex = KitLastIndex;
    song.instruments = instrumentsOf(*this, song.sequence);
    if (!PerPatternSpeed)
        song.globalStepDelay = std::clamp(StepDelay, kTempoMin, kTempoMax);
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
    const std::vector<std::string> sequence = exportSequence(*this);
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
        exportStems(sequence, ComboBox1.items(), instrumentsOf(*this, sequence), *folder,
                    joinPath(WorkingFolder, "temp"), source, [this](double done, const std::string&) {
                        ProgressBar1.setPosition(roundHalfEvenInt(done * 1000));
                        QCoreApplication::processEvents();
                        return !BitBtn3.enabled();
                    });
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace dt
