#pragma once

#include <string>
#include <vector>

namespace dt {

// Which General MIDI drum note a sound goes to in an exported MIDI file.
//
// Kit sounds are matched by name: the name in lower case with everything
// but letters and digits left out ("Closed H-H" reads "closedhh").  A name
// that is, read so, a General MIDI drum's name or the kit name given to it
// below ("Electric Snare", "El Snare") takes that drum's note; any other is
// tried against this table from the top, and the first row whose words all
// occur in it gives the note.
//
//   pedal + hat / hh / hiat           44  Pedal Hi-Hat
//   open + hat / hh / hiat, "oh"      46  Open Hi-Hat
//   hat, hh, hiat, "ch"               42  Closed Hi-Hat
//   rim, sidestick, "stick"           37  Side Stick
//   clap                              39  Hand Clap
//   snare, "sd"                       38  Acoustic Snare
//   short + kick                      35  Acoustic Bass Drum
//   kick, bassdrum, "bd", "bass"      36  Bass Drum 1
//   floor + tom                       41  Low Floor Tom
//   lo / low + tom                    45  Low Tom
//   mid + tom                         47  Low-Mid Tom
//   hi / high + tom                   50  High Tom
//   tom                               47  Low-Mid Tom
//   splash                            55  Splash Cymbal
//   china                             52  Chinese Cymbal
//   cowbell                           56  Cowbell
//   ride + bell                       53  Ride Bell
//   ride                              51  Ride Cymbal 1
//   crash / cymbal / cymbol / cym,
//     ending in "2"                   57  Crash Cymbal 2
//   crash / cymbal / cymbol / cym     49  Crash Cymbal 1
//   tambourine, tamb                  54  Tambourine
//   shaker, shake                     82  Shaker
//   maracas, maraca                   70  Maracas
//   clave                             75  Claves
//   conga                             63  Open High Conga
//   bongo                             60  High Bongo
//   block                             76  High Wood Block
//   triangle                          81  Open Triangle
//   cabasa                            69  Cabasa
//
// (A word in quotes must be the whole name.)  Kit sounds the table does not
// know take the free notes 88 .. 95 and then 0 .. 26, in kit order, over
// again after 35 of them; sample slot N takes note 95 + N (96 .. 127).
// None of these free notes is a General MIDI drum.

// The General MIDI drums, keys 35 .. 81: the standard's name, and the name
// a kit imported by key gives the sound (at most ten characters, each one
// read back as its own key).
struct GeneralMidiDrum {
    int note;
    const char* name;
    const char* kitName;
};
constexpr int kFirstGeneralMidiDrum = 35;
constexpr int kLastGeneralMidiDrum = 81;
// The drum of a key, or nullptr outside 35 .. 81.
const GeneralMidiDrum* generalMidiDrum(int note);

// The note for a sound's bare name, or -1 when it has none.
int drumNoteForName(const std::string& name);

constexpr int kFirstSlotNote = 96;

// The note of instrument list entry `index`: 1 .. kitLastIndex kit sounds
// (the instrument list's entries are padded names with "[ ]"), then the
// sample slots.
int drumNoteOf(int index, const std::vector<std::string>& instrumentList, int kitLastIndex);
// drumNoteOf for entries 0 .. count - 1 at once, each name read once.
std::vector<int> drumNotesOf(int count, const std::vector<std::string>& instrumentList, int kitLastIndex);

} // namespace dt
