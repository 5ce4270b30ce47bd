#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

// Pads on the MIDI input play the kit.  The note picks the instrument the
// MIDI export gives that note (render/DrumNoteMap.h, read backwards), the
// velocity the level:
//
//   velocity  127-120 119-106 105-92 91-78 77-64 63-50 49-36 35-22 21-1
//   level        1       2      3      4     5     6     7     8     9
//
// Each level's middle is the velocity the export writes for it, 127 x
// (10 - level) / 9: 127, 113, 99, 85, 71, 56, 42, 28, 14.
int levelForVelocity(int velocity);
int velocityForLevel(int level);

// The instrument list entry (1 .. the last sample slot) a note plays, 0 for
// none.  instrumentList and kitLastIndex as the main window holds them.
int instrumentForNote(int note, const std::vector<std::string>& instrumentList, int kitLastIndex);

// The note of a note-on message on a channel the filter lets through
// (channel 1 .. 16, or 0 for all), -1 otherwise.  A note-on with velocity
// 0 is a note-off.
int padNote(const uint8_t* bytes, size_t size, int channelFilter);

// A pad sounds this many of the server's periods after its note's own
// frame, every note alike: 512 frames, 10.7 ms, at 256 frames and 48 kHz.
// A note read in one period is placed before the period after next starts
// mixing, while the frames it lands on are not yet mixed.
constexpr int kPadDelayPeriods = 2;

// What a system real-time message on the MIDI input asks of Follow
// transport: Start (0xFA) and Continue (0xFB) start, Stop (0xFC) stops.
enum class TransportMessage { None, Start, Stop };
TransportMessage transportMessage(const uint8_t* bytes, size_t size);

// The text of a grid cell that plays entry index at level, as PlayCell
// takes it.
std::string padCellText(const std::vector<std::string>& instrumentList, int index, int kitLastIndex, int level);

} // namespace dt
