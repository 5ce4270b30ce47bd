#pragma once

#include "music/Pattern.h"
#include "music/Song.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dt::music {

// How a cell's text names a kit sound or a slot: the players' two ways.
//   Live     live playback: the first entry of the instrument list (the
//            kit's names, then "Sample1" .. "Sample32") equal to the text,
//            letter case ignored; an entry without a name plays nothing,
//            and a text found nowhere falls to entry 0, the placeholder,
//            which a kit does not name as a rule (if it does, every cell
//            found nowhere, the empty ones too, plays it).
//   Render   the render and the exports: the exact text, kit sounds
//            1 .. last and the slots only.
enum class Lookup { Live, Render };

// One sound a step starts.
struct Hit {
    enum class Kind : uint8_t { Kit, Slot };
    Kind kind = Kind::Kit;
    uint8_t channel = 1; // 1 .. 6
    // Kit hits: the cell's level character (its 12th), ' ' for a cell too
    // short to carry one.
    char levelDigit = ' ';
    // Kit hits: the sound's index in the kit, 1 .. last, or 0: the
    // placeholder (live playback plays it when the kit names it), or a
    // text that names nothing but whose level character is not a digit
    // (live playback reports it, the render passes it by).  Slot hits:
    // 1 .. 32.
    int number = 0;
    // Kit hits: the cell's length in characters, up to 12 (a kit sound's
    // name is 13 long as a rule; a kit may name one shorter).
    uint8_t textLength = kCarriesLevel;

    static constexpr uint8_t kCarriesLevel = 12;

    // A kit hit's level as live playback reads it: a blank, or a text too
    // short to carry a level, counts as 1, a digit is its value (0
    // included); any other character throws EConvertError "'x' is not a
    // valid integer value", as playing such a cell does.
    int level() const;
    // The same as the render reads it: a text of 10 characters or fewer
    // has level 0, one of 11 fails as its missing 12th character fails
    // the conversion.
    int renderLevel() const;
    bool operator==(const Hit& other) const = default;
};

// One step of the song: which play-list entry, repetition and step of the
// pattern it is, and the tempo it plays at.
struct Step {
    int entry = 0; // index in the play list
    int loop = 0;  // 0 .. loops - 1
    int step = 1;  // 1 .. the pattern's length
    int tempo = Pattern::kStartTempo;
    // The first step of an entry: its tempo is set here (the only place a
    // tempo changes).
    bool startsEntry = false;
    size_t firstHit = 0;
    uint8_t hitCount = 0;

    // Milliseconds from this step to the next.
    int interval() const { return 2 * tempo; }
    bool operator==(const Step& other) const = default;
};

// The song written out step by step, every loop of every entry.
struct Timeline {
    std::vector<Step> steps;
    std::vector<Hit> hits; // all steps' hits, each step's in channel order

    std::span<const Hit> hitsOf(const Step& step) const
    {
        return std::span<const Hit>(hits).subspan(step.firstHit, step.hitCount);
    }
};

struct TimelineRules {
    // Global speed on: every entry starts at globalTempo (kept to the tempo
    // knob's range) instead of its own.  Live playback and the MIDI export
    // follow the switch; the render and the stems always play each
    // pattern at its own tempo.
    bool globalSpeed = false;
    int globalTempo = Pattern::kStartTempo;
    Lookup lookup = Lookup::Live;
};

// A play list's pattern by its entry's name, or the reading's error.
using PatternSource = std::function<Pattern(const std::string& name)>;

// A song spells out every repetition of every pattern, so loop counts read
// from files are believed only up to this many steps in all (hours of
// playing even at the fastest tempo).
constexpr int64_t kMaxSteps = 1000000;

// Entries `start` (0 when below) .. last of the play list, each pattern
// taken from `patterns` in order, its steps `loops` times.  Errors: the
// source's, entry by entry, and past kMaxSteps steps Exception "The play
// list is too long to play: more than 1000000 steps with the loops of its
// patterns", before anything of that entry is added.
Timeline songTimeline(const PlayList& playList, int start, const PatternSource& patterns, const Kit& kit,
                      const TimelineRules& rules);

// One pattern on its own (entry 0).  Past kMaxSteps steps Exception "The
// pattern is too long to play: more than 1000000 steps with its loops".
Timeline patternTimeline(const Pattern& pattern, const Kit& kit, const TimelineRules& rules);

// What a cell starts on `channel`: a kit sound with its level, a slot, or
// nothing.  The text is looked up whole, its level character (the 12th)
// blanked, the way `lookup` says.
std::optional<Hit> resolveCell(const Cell& cell, int channel, const Kit& kit, Lookup lookup);

} // namespace dt::music
