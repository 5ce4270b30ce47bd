/*
 * Runs a render from the render window: Button1Click asks for the output file, render mixes the
 * song into the working folder's work file, save writes that file in the chosen type, and the work
 * file is then removed. Mixing follows Method, either one pass per used instrument through the WAV
 * class or window by window through mixByWindows. Both methods report progress on the main
 * window's ProgressBar1, counted in play-sequence items, and poll BitBtn3 between items while
 * processMessages lets events run. The render goes on only while BitBtn3 is disabled, so enabling
 * it stops the render. Song is emptied after every attempt, so the main window must hand over a
 * fresh one before each render.
 */
#include "render/RenderWindow.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "render/CompressedRender.h"
#include "render/RenderFromWindow.h"
#include "render/RenderPlan.h"
#include "render/WavAudio.h"
#include "render/WindowedMix.h"
#include "sequencer/Sequencer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace dt {

TForm1::TForm1(Forms& forms_, QObject* parent) : TForm(forms_, "Render", 313, 115, false, parent)
{
    window.setStayOnTop(true);
    centreOnScreen(window, forms.screenWidth, forms.screenHeight);
    Label1.setCaption("Now Adding:");
}

void TForm1::FormShow()
{
    window.bringToFront();
}

void TForm1::processMessages()
{
    if (ProcessMessages)
        ProcessMessages();
    else
        QCoreApplication::processEvents();
}

namespace {

// The end of a render, or of one that never started: the progress bar goes
// and the play buttons come back.
void endOfRender(TSequence& s)
{
    s.ProgressBar1.setVisible(false);
    s.SetPlayButtonsEnabled(true);
}

} // namespace

void TForm1::Button1Click()
{
    TSequence* sequence = forms.Sequence;
    if (!sequence)
        return;
    TSequence& s = *sequence;
    // The song is mixed once, however the render ends.
    struct Forget {
        music::Timeline& song;
        // The destructor runs on every way out of Button1Click, including the cancelled dialog and
        // a rethrown error, so a second click without a newly prepared Song has nothing to mix.
        ~Forget() { song = {}; }
    } forget{Song};

    UserDialogs::FileRequest request;
    request.title = "Save As One Big Lovely WAV File";
    request.filter = renderSaveFilter();
    request.folder = s.WorkingFolder;
    request.defaultExtension = ".wav";
    request.mustExist = false;
    const auto chosen = dialogs().saveFile(request);
    // With no file chosen (cancelled, or an empty name) nothing is mixed, but the progress bar and
    // play buttons are still put back as they are after a render.
    if (!chosen || chosen->empty()) {
        endOfRender(s);
        return;
    }
    // Set only around render(), so Rendering() is true while mixing and saving and false again
    // even when render throws.
    rendering_ = true;
    bool complete = false;
    try {
        complete = render(s, *chosen);
    } catch (...) {
        // A render that failed leaves the program ready for the next one.
        rendering_ = false;
        Close();
        endOfRender(s);
        throw;
    }
    rendering_ = false;
    // A stopped render skips endOfRender here, because the stopping action has already restored
    // the buttons and render hid the bar.
    if (complete)
        endOfRender(s);
}

bool TForm1::render(TSequence& s, const std::string& chosen)
{
    const std::string workFile = renderWorkFile(s.WorkingFolder);
    bool complete;
    {
        wavaudio::TWave output;
        output.FileName = workFile;
        output.SetUseFile(true);
        Label2.setCaption("");
        Show();
        wavaudio::TWave source;
        // Both mix methods and save count progress against this same maximum, so the bar fills
        // once for mixing and once more for encoding.
        s.ProgressBar1.setMaximum(sequenceItems(Song));
        s.ProgressBar1.setPosition(0);
        s.ProgressBar1.setVisible(true);

        complete =
            Method == MixMethod::SoundBySound ? mixSoundBySound(s, output, source) : mixWindowed(s, output, source);
        if (complete) {
            complete = save(s, output, chosen);
        } else {
            // Stopped: what was mixed so far goes to the chosen file; the
            // stopping action has already made the play buttons usable.
            s.ProgressBar1.setPosition(0);
            s.ProgressBar1.setVisible(false);
            // This poll always returns true, so the save of a stopped render cannot itself be
            // stopped; it only keeps events running.
            saveRender(output, chosen, [this](double) {
                processMessages();
                return true;
            });
        }
        Close();
    }
    // The work file goes, unless the person chose to save over it.
    std::error_code error;
    // equivalent reports false when either path is missing or on an error, so in those cases the
    // work file is removed; it is kept only when the chosen file is the work file itself.
    if (!std::filesystem::equivalent(toFsPath(workFile), toFsPath(chosen), error))
        std::remove(toFsPath(workFile).c_str());
    return complete;
}

bool TForm1::save(TSequence& s, wavaudio::TWave& output, const std::string& chosen)
{
    // Compressing takes a while: the progress bar fills once more, and Stop
    // keeps what was encoded so far.
    const int items = sequenceItems(Song);
    const std::string label = renderFileTypeOf(chosen) == RenderFileType::Wav ? std::string() : "Encoding";
    auto poll = [&](double done) {
        Label2.setCaption(label);
        // done is a share from 0 to 1: for example, with 200 items and done 0.5 the bar sits at
        // 100.
        s.ProgressBar1.setPosition(roundHalfEvenInt(done * items));
        processMessages();
        return !s.BitBtn3.enabled();
    };
    try {
        // A false from saveRender means Stop was pressed during encoding; the bar is hidden here
        // and false tells Button1Click to leave the buttons alone.
        if (!saveRender(output, chosen, poll)) {
            s.ProgressBar1.setPosition(0);
            s.ProgressBar1.setVisible(false);
            return false;
        }
        return true;
    } catch (const EFCreateError&) {
        if (!FallbackSave)
            throw;
    } catch (const EWriteError&) {
        if (!FallbackSave)
            throw;
    }
    const std::string fallback = joinPath(s.WorkingFolder, "Temp.wav");
    dialogs().message("Unfortunatly it was not possible to save in the location you specified as it is "
                      "currently in use. So it will be save at :"
                      + fallback);
    output.SaveToFile(fallback);
    return true;
}

namespace {

bool usedInSong(const TSequence& s, int index)
{
    return std::find(s.UsedInstruments.begin(), s.UsedInstruments.end(), index) != s.UsedInstruments.end();
}

} // namespace

bool TForm1::mixSoundBySound(TSequence& s, wavaudio::TWave& output, wavaudio::TWave& source)
{
    const int kitLast = s.KitLastIndex;
    // Indexes run over kit sounds 1..K and then the 32 slots K+1..K+32, and each used one gets a
    // whole pass over the song, which restarts the bar at 0.
    for (int i = 1; i <= kitLast + 32; ++i) {
        if (!usedInSong(s, i))
            continue;
        // Each pass counts its progress as the play sequence's items: a
        // "//" with its tempo where a pattern starts, each step's six
        // cells, and the end.
        int taken = 0;
        StepClock clock;
        // take checks Stop before counting, advances the bar by `items`, and mixes the hit at the
        // current step's start only when the hit names this pass's instrument. For example, one
        // entry of 4 steps counts 2 + 4×6 + 1 = 27 items.
        auto take = [&](int items, const music::Hit* hit) {
            if (s.BitBtn3.enabled())
                return false;
            taken += items;
            s.ProgressBar1.setPosition(taken);
            processMessages();
            if (hit && instrumentIndex(*hit, kitLast) == i) {
                const RenderInstrument instrument = renderInstrument(s, i);
                // Kit hits take their gain from the hit's level; slot hits pass 0 because
                // hitVolume uses the slot's own volume.
                const int level = instrument.kit ? hit->renderLevel() : 0;
                source.LoadFromFile(instrument.sourceFile);
                Label2.setCaption(instrument.label);
                output.AddWave(&source, hitFrequency(instrument, source), hitVolume(instrument, level), instrument.pan,
                               clock.time());
            }
            return true;
        };
        for (const music::Step& step : Song.steps) {
            if (step.startsEntry && !take(2, nullptr))
                return false;
            const auto hits = Song.hitsOf(step);
            // Each of the six channels counts one item even when it has no hit, which matches the
            // six cells per step in sequenceItems.
            for (uint8_t channel = 1; channel <= 6; ++channel) {
                const auto hit =
                    std::find_if(hits.begin(), hits.end(), [&](const music::Hit& h) { return h.channel == channel; });
                if (!take(1, hit == hits.end() ? nullptr : &*hit))
                    return false;
            }
            // The clock moves on only after all six channels, so every hit of a step starts at the
            // same time.
            clock.next(step);
        }
        if (!take(1, nullptr))
            return false;
    }
    return true;
}

bool TForm1::mixWindowed(TSequence& s, wavaudio::TWave& output, wavaudio::TWave& source)
{
    std::vector<RenderInstrument> passes;
    // Passes are gathered in the same increasing index order as in the sound-by-sound method, and
    // the callback maps mixByWindows' share done onto the same item count.
    for (int i = 1; i <= s.KitLastIndex + 32; ++i)
        if (usedInSong(s, i))
            passes.push_back(renderInstrument(s, i));
    const int items = sequenceItems(Song);
    return mixByWindows(Song, s.KitLastIndex, passes, output, source, [&](double done, const std::string& label) {
        Label2.setCaption(label);
        s.ProgressBar1.setPosition(roundHalfEvenInt(done * items));
        processMessages();
        return !s.BitBtn3.enabled();
    });
}

} // namespace dt
