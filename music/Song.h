#pragma once

#include <array>
#include <string>
#include <vector>

namespace dt::music {

// The play list: pattern names, top to bottom, the same name possibly more
// than once.  A tick only marks an entry for "delete checked"; files keep
// no ticks.
struct PlayListEntry {
    std::string name;
    bool ticked = false;
    bool operator==(const PlayListEntry& other) const = default;
};

struct PlayList {
    std::vector<PlayListEntry> entries;

    static PlayList of(const std::vector<std::string>& names);
    std::vector<std::string> names() const;
    bool operator==(const PlayList& other) const = default;
};

// The pattern library: the working folder's patterns by name, in the order
// the library box lists them.
struct PatternLibrary {
    std::vector<std::string> names;
    bool operator==(const PatternLibrary& other) const = default;
};

// One of the 32 sample slots.  Sound units: volume in hundredths of a
// decibel (0 .. -10000), pan -10000 (left) .. 10000 (right), frequencies in
// Hz.  The playback frequency is the slot's own state: pitch steps set it
// from the base frequency and the cents, but a pattern, a song or the
// pitch bar may set it alone.
struct SampleSlot {
    static constexpr const char* kEmptyFile = "Blank.wav";

    std::string file = kEmptyFile; // a full path, or "Blank.wav" for the empty slot
    int frequency = 0;             // playback rate, 0 the file's own
    int baseFrequency = 0;         // what the pitch steps count from
    int pitchCents = 0;
    int volume = 0;
    int pan = 0;

    // Any folder's "Blank.wav" stands for the empty slot.
    bool empty() const;
    bool operator==(const SampleSlot& other) const = default;
};

constexpr int kSlotCount = 32;
using SampleSlots = std::array<SampleSlot, kSlotCount>; // slot N at N - 1

// The kit: its sounds' names as the instrument list holds them ("Snare
// [ ]", padded to ten characters, then the brackets), index 0 the unnamed
// placeholder, and each sound's pan (-10000 .. 10000).
struct Kit {
    std::vector<std::string> names{std::string()};
    std::vector<int> pans{0};

    // The number of sounds less one: the last instrument's index.
    int lastIndex() const { return static_cast<int>(names.size()) - 1; }
    bool operator==(const Kit& other) const = default;
};

} // namespace dt::music
