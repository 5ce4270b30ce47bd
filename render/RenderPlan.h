#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dt {

namespace wavaudio {
class TWave;
}

// How a render reads the play sequence and the instruments it names.  Both
// ways of mixing a song (sound by sound through the WAV class, and window by
// window) read them through these helpers, so they hear the same hits.

// A cell text with its level digit (its 12th character, when it has one)
// blanked, as the instrument list names the sound.
std::string blankLevel(const std::string& item);

// The level digit of a kit cell: a blank counts as 1, a digit is its value
// (EConvertError for any other character); 0 for texts of 10 characters or
// fewer.
int renderLevel(const std::string& item);

// Reads a play sequence the way one render pass does: "//" and the tempo
// after it start a pattern and set the step length (tempo x 2 ms); every
// other item is a cell, and after a step's sixth cell the time moves on by
// one step.  Reading past the last item ends the walk as "%%%" does.
class PlaySequenceWalk {
public:
    // Takes the next item (after "//" also the tempo, EConvertError when it
    // is not an integer) and returns it.
    std::string take(const std::vector<std::string>& items);
    // The item just taken ends the sequence.
    bool ended() const { return ended_; }
    // Items taken so far in this walk.
    int taken() const { return taken_; }
    // The start time in seconds of the step the item just taken belongs to.
    double time() const { return time_; }
    // Call once the item just taken has been handled: a step's sixth cell
    // moves the time on.
    void finishItem();

private:
    size_t next_ = 0;
    int taken_ = 0;
    double time_ = 0;
    double stepLength_ = 0;
    int cells_ = -1;
    bool ended_ = false;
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

// Kit cells: (10 - level) / 9; sample slots: the slot's volume.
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
