#pragma once

#include "render/RenderPlan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

// The sample slots as opening a song or a pattern sets the slots' players,
// worked out from the files alone: what a program just started (every slot
// on "Blank.wav" at its own rate, centred, at full volume) holds after
// opening the same file.  A slot holds the file its player opened as a path
// from the working folder, "Blank.wav" as it is.

// The 32 slots of a program just started.
std::vector<SlotSettings> startingSlots();

// Points a slot at a file as a player is pointed at one: a name for the
// file it holds already (or for the original of the converted copy it
// holds) changes nothing and reads no file; an empty name leaves it without
// a file; any other name opens the file (a bare or relative name is the
// working folder's, letter case ignored when the exact name is absent; a
// WAV file the players play as it is, found so from its header; a sound in
// another format through its converted copy in temp/converted/) at the
// file's own settings.  Errors as opening the sound gives them (EFOpenError
// "Cannot open file %s", "Wave is invalid", the conversion's); the slot is
// then left without a file.
void setSlotFile(SlotSettings& slot, const std::string& fileName, const std::string& workingFolder);
// A player takes only what the platform plays: frequency 0 or 100 ..
// 200000 Hz, pan -10000 .. 10000.  A slot without a file takes nothing.
void setSlotFrequency(SlotSettings& slot, int32_t frequency);
void setSlotPan(SlotSettings& slot, int32_t pan);

// The slot sections below are read by music/SongFormat.h and
// music/PatternFormat.h and then set slot by slot.

// A song file's play list: its lines before the first "<*".  The line
// buffer's index error when there is no such line.
std::vector<std::string> songPlayList(const std::vector<std::string>& lines);

// A song file's slot section, as opening the song reads it: each slot's
// file, frequency, and "//" with a pan where the slot has them.  Errors: the
// line buffer's index error when the file ends early, the conversion error
// for a number that is not one, and setSlotFile's.
void readSongSlots(const std::vector<std::string>& lines, std::vector<SlotSettings>& sampleSlots,
                   const std::string& workingFolder);

// A pattern file's slot section, as loading the pattern reads it: a slot
// named "Blank.wav" (in any folder) keeps what it had, any other is opened
// at the pattern's frequency; a section cut short sets the slots it holds.
// Errors: the section's own; a pattern whose length, grid, tempo or loops
// cannot be read has no slots read, and building the play list says why.
void readPatternSlots(const std::vector<std::string>& lines, std::vector<SlotSettings>& sampleSlots,
                      const std::string& workingFolder);

} // namespace dt
