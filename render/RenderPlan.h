#pragma once

#include "music/Timeline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dt {

namespace wavaudio {
class TWave;
}

// How a render reads the song: its steps as music::songTimeline gives them
// (every loop of every entry, each step's hits in channel order), the
// instruments they name, and when each step starts.  Both ways of mixing a
// song (sound by sound through the WAV class, and window by window), the
// stems and the MIDI export read it through these helpers, so they hear the
// same hits.

// The players of a song, and the rules of the timeline each one reads
// (live playback reads music::Lookup::Live with the global speed switch):
//   the window's render, drumtide-render and the stems   renderRules():
//     the exact text names a kit sound or a slot, and every pattern plays
//     at its own tempo, the global speed switch or not;
//   the MIDI export                                       midiRules():
//     the same names, at the global speed when it is on.
// The render places a step at the sum of the step lengths before it, each
// tempo x 2 x 0.001 seconds (StepClock), so hits keep the exact frames
// they have always had.
music::TimelineRules renderRules();
music::TimelineRules midiRules(std::optional<int> globalTempo);

// The patterns of a song as the exports and drumtide-render read them:
// each entry's pattern file in the working folder, as building the play
// list reads it.
music::PatternSource patternFiles(const std::string& workingFolder);

// The instrument list index a hit names: kit sound n is n, sample slot N
// is `kitLastIndex` + N; 0 for a hit the render passes by (a kit hit that
// names no sound).
int instrumentIndex(const music::Hit& hit, int kitLastIndex);

// The instrument list indexes the song uses, each once: in the order of
// first use (the render's set), or increasing (the order it mixes them in).
std::vector<int> instrumentsInOrderOfUse(const music::Timeline& song, int kitLastIndex);
std::vector<int> usedInstruments(const music::Timeline& song, int kitLastIndex);

// The length the song's play sequence has always had, which the progress
// of a render counts: a "//" and a tempo for each entry, six cells for each
// step, and one item to end it.
int sequenceItems(const music::Timeline& song);

// Where the render places the steps: call next() after each step.
class StepClock {
public:
    // The start of the current step in seconds.
    double time() const { return time_; }
    void next(const music::Step& step) { time_ += static_cast<double>(step.tempo) * 2 * 0.001; }

private:
    double time_ = 0;
};

// One instrument of the song as the render mixes it.
struct RenderInstrument {
    int index = 0; // in the instrument list: 1 .. K kit sounds, K + N sample slot N
    bool kit = true;
    std::string sourceFile;    // its copy in the temp folder
    std::string label;         // what the render window shows while adding it
    double pan = 0;            // -1 left .. 1 right
    double slotVolume = 1;     // sample slots only
    int32_t slotFrequency = 0; // sample slots only; 0 plays at the file's own rate
};

// A sample slot as its player holds it: the file it opened ("Blank.wav" for
// the empty slot, empty when no file opened) and the player's volume
// (hundredths of a decibel, 0 .. -10000), pan (-10000 .. 10000) and
// frequency (0 or the file's own rate: as the file is).  A player with no
// file reads 0 for all three.
struct SlotSettings {
    std::string file = "Blank.wav";
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t frequency = 0;
};

// Kit sound `index` (1 .. K), named as the instrument list names it, with
// its pan as the kit holds it (-10000 .. 10000).
RenderInstrument kitInstrument(const std::string& workingFolder, int index, const std::string& name, int32_t pan);
// Sample slot `slot` (1 .. 32) of a kit whose last index is K: instrument
// K + slot.
RenderInstrument slotInstrument(const std::string& workingFolder, int kitLastIndex, int slot,
                                const SlotSettings& settings);

// Kit cells: the render's gain of the level (music/Gain.h); sample slots:
// the slot's volume.
double hitVolume(const RenderInstrument& instrument, int level);
// Kit sounds play at their own rate; sample slots at the slot's frequency,
// or their own rate when that is 0.
int32_t hitFrequency(const RenderInstrument& instrument, const wavaudio::TWave& source);

// The copies a render mixes from, in the temp folder of the working folder.
std::string kitCopyPath(const std::string& workingFolder, int index);
std::string slotCopyPath(const std::string& workingFolder, int slot);
// The file a render mixes into before it is saved in the chosen file.
std::string renderWorkFile(const std::string& workingFolder);

} // namespace dt
