#pragma once

#include "render/RenderPlan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

// A Standard MIDI File of a song: type 1, 480 ticks per quarter
// note, a conductor track with the tempo, then one track per grid channel
// (1 to 6) with the hits of that channel as notes on MIDI channel 10.
//
// A step is a sixteenth note (120 ticks) and a quarter note holds four
// steps of 2 x d ms, so the tempo is 8000 x d microseconds per quarter and
// every hit falls on the millisecond where the program plays it.  A tempo
// event stands at the start and wherever the tempo changes.  Notes are
// those of DrumNoteMap.h; the velocity is the render's gain of the hit
// (a kit cell's (10 - level) / 9, a sample slot's volume) times 127,
// rounded, kept within 1 .. 127; each note lasts half a step.
constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerStep = kTicksPerQuarter / 4;

struct MidiSong {
    music::Timeline song;                    // by midiRules (RenderPlan.h)
    std::vector<std::string> instrumentList; // the main window's instrument list
    int kitLastIndex = 0;
    // The render's settings of every instrument the song uses (others are
    // left out of the file).
    std::vector<RenderInstrument> instruments;
};

// The file's bytes.  Exception "A tempo of %d cannot be written to a MIDI
// file" for a step delay outside 1 .. 2097 (the file's tempo field).
std::vector<uint8_t> midiFileBytes(const MidiSong& song);

} // namespace dt
