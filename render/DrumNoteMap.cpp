/*
 * Turns instrument list entries into the drum notes of an exported MIDI file. A name is folded to
 * lower-case letters and digits. It is then compared whole with every General MIDI drum's name and
 * kit name, and only if none equals it is it tried against kRules from the top. Kit entries that
 * name no drum take free notes by rank, which is the count of earlier unnamed entries from index 1
 * on. Entries past kitLastIndex take slot notes from 96. drumNoteOf answers for one entry and
 * drumNotesOf for a run of entries in one pass, and the two must give the same note for the same
 * entry.
 */
#include "render/DrumNoteMap.h"

#include "kits/InstrumentName.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace dt {

namespace {

struct Rule {
    std::initializer_list<const char*> all; // every one of these must occur
    std::initializer_list<const char*> any; // and one of these, when given
    bool whole = false;                     // `any` must be the whole name
    bool endsInTwo = false;
    int note;
};

// Row i is note 35 + i, and generalMidiDrum indexes the table that way, so the rows must stay in
// note order from 35 through 81 with none missing.
const GeneralMidiDrum kGeneralMidiDrums[] = {
    {35, "Acoustic Bass Drum", "Ac Kick"},
    {36, "Bass Drum 1", "Kick"},
    {37, "Side Stick", "Side Stick"},
    {38, "Acoustic Snare", "Snare"},
    {39, "Hand Clap", "Hand Clap"},
    {40, "Electric Snare", "El Snare"},
    {41, "Low Floor Tom", "Lo FloorTm"},
    {42, "Closed Hi-Hat", "Closed HH"},
    {43, "High Floor Tom", "Hi FloorTm"},
    {44, "Pedal Hi-Hat", "Pedal HH"},
    {45, "Low Tom", "Low Tom"},
    {46, "Open Hi-Hat", "Open HH"},
    {47, "Low-Mid Tom", "LowMid Tom"},
    {48, "Hi-Mid Tom", "HiMid Tom"},
    {49, "Crash Cymbal 1", "Crash 1"},
    {50, "High Tom", "High Tom"},
    {51, "Ride Cymbal 1", "Ride 1"},
    {52, "Chinese Cymbal", "China"},
    {53, "Ride Bell", "Ride Bell"},
    {54, "Tambourine", "Tambourine"},
    {55, "Splash Cymbal", "Splash"},
    {56, "Cowbell", "Cowbell"},
    {57, "Crash Cymbal 2", "Crash 2"},
    {58, "Vibraslap", "Vibraslap"},
    {59, "Ride Cymbal 2", "Ride 2"},
    {60, "Hi Bongo", "Hi Bongo"},
    {61, "Low Bongo", "Low Bongo"},
    {62, "Mute Hi Conga", "MuteHConga"},
    {63, "Open Hi Conga", "OpenHConga"},
    {64, "Low Conga", "Low Conga"},
    {65, "High Timbale", "Hi Timbale"},
    {66, "Low Timbale", "LowTimbale"},
    {67, "High Agogo", "High Agogo"},
    {68, "Low Agogo", "Low Agogo"},
    {69, "Cabasa", "Cabasa"},
    {70, "Maracas", "Maracas"},
    {71, "Short Whistle", "ShortWhist"},
    {72, "Long Whistle", "LongWhistl"},
    {73, "Short Guiro", "ShortGuiro"},
    {74, "Long Guiro", "Long Guiro"},
    {75, "Claves", "Claves"},
    {76, "Hi Wood Block", "HiWoodBlck"},
    {77, "Low Wood Block", "LoWoodBlck"},
    {78, "Mute Cuica", "Mute Cuica"},
    {79, "Open Cuica", "Open Cuica"},
    {80, "Mute Triangle", "MuteTriang"},
    {81, "Open Triangle", "OpenTriang"},
};

// The first matching row wins, so order decides the note. "Pedal hat" also holds "hat" but stops
// at 44. "Cymbal 2" reaches the endsInTwo row before the plain crash row and gets 57. "Ride Bell
// 2" takes 53 before "ride" alone can give 51.
const Rule kRules[] = {
    {{"pedal"}, {"hat", "hh", "hiat"}, false, false, 44},
    {{"open"}, {"hat", "hh", "hiat"}, false, false, 46},
    {{}, {"oh"}, true, false, 46},
    {{}, {"hat", "hh", "hiat"}, false, false, 42},
    {{}, {"ch"}, true, false, 42},
    {{}, {"rim", "sidestick"}, false, false, 37},
    {{}, {"stick"}, true, false, 37},
    {{}, {"clap"}, false, false, 39},
    {{}, {"snare"}, false, false, 38},
    {{}, {"sd"}, true, false, 38},
    {{"short", "kick"}, {}, false, false, 35},
    {{}, {"kick", "bassdrum"}, false, false, 36},
    {{}, {"bd", "bass"}, true, false, 36},
    {{"floor", "tom"}, {}, false, false, 41},
    {{"tom"}, {"lo", "low"}, false, false, 45},
    {{"mid", "tom"}, {}, false, false, 47},
    {{"tom"}, {"hi", "high"}, false, false, 50},
    {{"tom"}, {}, false, false, 47},
    {{"splash"}, {}, false, false, 55},
    {{"china"}, {}, false, false, 52},
    {{"cowbell"}, {}, false, false, 56},
    {{"ride", "bell"}, {}, false, false, 53},
    {{"ride"}, {}, false, false, 51},
    {{}, {"crash", "cymbal", "cymbol", "cym"}, false, true, 57},
    {{}, {"crash", "cymbal", "cymbol", "cym"}, false, false, 49},
    {{}, {"tambourine", "tamb"}, false, false, 54},
    {{}, {"shaker", "shake"}, false, false, 82},
    {{}, {"maracas", "maraca"}, false, false, 70},
    {{"clave"}, {}, false, false, 75},
    {{"conga"}, {}, false, false, 63},
    {{"bongo"}, {}, false, false, 60},
    {{"block"}, {}, false, false, 76},
    {{"triangle"}, {}, false, false, 81},
    {{"cabasa"}, {}, false, false, 69},
};

// Free notes are handed out in this order: these eight first, then 0 .. 26, which makes 35 in all
// before the cycle starts again.
constexpr int kFreeHigh[] = {88, 89, 90, 91, 92, 93, 94, 95};
constexpr int kFreeLowCount = 27; // notes 0 .. 26
constexpr int kFreeCount = 8 + kFreeLowCount;

// Drops every byte that is not a letter or digit and lower-cases the rest, so "Closed H-H" becomes
// "closedhh". The cast to unsigned char keeps bytes above 127 valid arguments for the <cctype>
// calls.
std::string folded(const std::string& name)
{
    std::string text;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool matches(const Rule& rule, const std::string& text)
{
    for (const char* word : rule.all)
        if (text.find(word) == std::string::npos)
            return false;
    if (rule.any.size() > 0) {
        bool found = false;
        for (const char* word : rule.any)
            found = found || (rule.whole ? text == word : text.find(word) != std::string::npos);
        if (!found)
            return false;
    }
    return !rule.endsInTwo || (!text.empty() && text.back() == '2');
}

// Rank 3 gives 91. Rank 10 is past the high eight and gives note 2. Rank 36 wraps to position 1
// and gives 89.
int freeNote(int rank)
{
    const int at = rank % kFreeCount;
    return at < 8 ? kFreeHigh[at] : at - 8;
}

} // namespace

const GeneralMidiDrum* generalMidiDrum(int note)
{
    if (note < kFirstGeneralMidiDrum || note > kLastGeneralMidiDrum)
        return nullptr;
    return &kGeneralMidiDrums[note - kFirstGeneralMidiDrum];
}

// The exact comparison comes first because some drums' names would fall to an earlier rule. "High
// Floor Tom" folds to "highfloortom", which the floor + tom row would send to 41. "Low-Mid Tom"
// would meet the lo + tom row and get 45. The table gives them 43 and 47.
int drumNoteForName(const std::string& name)
{
    const std::string text = folded(name);
    if (text.empty())
        return -1;
    for (const GeneralMidiDrum& drum : kGeneralMidiDrums)
        if (text == folded(drum.name) || text == folded(drum.kitName))
            return drum.note;
    for (const Rule& rule : kRules)
        if (matches(rule, text))
            return rule.note;
    return -1;
}

int drumNoteOf(int index, const std::vector<std::string>& instrumentList, int kitLastIndex)
{
    // Sample slots cycle through the 32 notes 96 .. 127: with kitLastIndex 20, entry 21 is 96,
    // entry 52 is 127 and entry 53 is 96 again.
    if (index > kitLastIndex)
        return kFirstSlotNote + (index - kitLastIndex - 1) % 32;
    auto nameOf = [&](int i) {
        return i >= 0 && i < static_cast<int>(instrumentList.size())
            ? bareInstrumentName(instrumentList[static_cast<size_t>(i)])
            : std::string();
    };
    const int note = drumNoteForName(nameOf(index));
    if (note >= 0)
        return note;
    int rank = 0;
    for (int i = 1; i < index; ++i)
        if (drumNoteForName(nameOf(i)) < 0)
            ++rank;
    return freeNote(rank);
}

std::vector<int> drumNotesOf(int count, const std::vector<std::string>& instrumentList, int kitLastIndex)
{
    std::vector<int> notes;
    notes.reserve(static_cast<size_t>(std::max(count, 0)));
    int rank = 0; // entries from 1 on, before this one, that name no drum
    for (int index = 0; index < count; ++index) {
        if (index > kitLastIndex) {
            notes.push_back(kFirstSlotNote + (index - kitLastIndex - 1) % 32);
            continue;
        }
        const int named = index < static_cast<int>(instrumentList.size())
            ? drumNoteForName(bareInstrumentName(instrumentList[static_cast<size_t>(index)]))
            : -1;
        notes.push_back(named >= 0 ? named : freeNote(rank));
        // The rank advances only after the note is taken, and only from index 1 on, as in
        // drumNoteOf's loop. So an unnamed entry 0 and the first unnamed entry from 1 both get 88.
        if (named < 0 && index >= 1)
            ++rank;
    }
    return notes;
}

} // namespace dt
