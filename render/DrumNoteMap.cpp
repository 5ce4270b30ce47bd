#include "render/DrumNoteMap.h"

#include "kits/InstrumentName.h"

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

constexpr int kFreeHigh[] = {88, 89, 90, 91, 92, 93, 94, 95};
constexpr int kFreeLowCount = 27; // notes 0 .. 26
constexpr int kFreeCount = 8 + kFreeLowCount;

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

int freeNote(int rank)
{
    const int at = rank % kFreeCount;
    return at < 8 ? kFreeHigh[at] : at - 8;
}

} // namespace

int drumNoteForName(const std::string& name)
{
    const std::string text = folded(name);
    if (text.empty())
        return -1;
    for (const Rule& rule : kRules)
        if (matches(rule, text))
            return rule.note;
    return -1;
}

int drumNoteOf(int index, const std::vector<std::string>& instrumentList, int kitLastIndex)
{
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

} // namespace dt
