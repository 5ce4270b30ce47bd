/*
 * Turns a play list or a single pattern into a flat schedule of steps, each pointing at a run of
 * hits in one shared vector. resolveCell maps a cell's text to a kit sound or a sample slot under
 * the Live or Render lookup; resolveSteps does this once per step, and appendPattern copies those
 * hits for every loop. songTimeline fetches each entry's pattern through the source and counts
 * steps in 64 bits before appending, so an oversized list is refused before that entry is added.
 */
#include "music/Timeline.h"

#include "common/Errors.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cctype>

namespace dt::music {

namespace {

bool sameName(const std::string& a, const std::string& b, Lookup lookup)
{
    // Live ignores letter case byte by byte; the size test comes first so std::equal never reads
    // past b.
    if (lookup == Lookup::Render)
        return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A pattern's steps once, resolved; the loops repeat them.
struct ResolvedStep {
    std::vector<Hit> hits;
};

std::vector<ResolvedStep> resolveSteps(const Pattern& pattern, int length, const Kit& kit, Lookup lookup)
{
    // Only steps 1 .. length: the stored row past the end is never played.
    std::vector<ResolvedStep> steps(static_cast<size_t>(length));
    for (int step = 1; step <= length; ++step)
        for (int channel = 1; channel <= Pattern::kChannels; ++channel)
            if (const auto hit = resolveCell(pattern.cell(step, channel), channel, kit, lookup))
                steps[static_cast<size_t>(step - 1)].hits.push_back(*hit);
    return steps;
}

void appendPattern(Timeline& timeline, int entry, const Pattern& pattern, int length, const Kit& kit,
                   const TimelineRules& rules)
{
    length = std::max(length, 0);
    const std::vector<ResolvedStep> resolved = resolveSteps(pattern, length, kit, rules.lookup);
    // A global tempo is clamped to the knob's range; a pattern's own tempo is taken as stored.
    const int tempo =
        rules.globalSpeed ? std::clamp(rules.globalTempo, Pattern::kTempoMin, Pattern::kTempoMax) : pattern.tempo();
    for (int loop = 0; loop < pattern.loops(); ++loop) {
        for (int step = 1; step <= length; ++step) {
            const auto& hits = resolved[static_cast<size_t>(step - 1)].hits;
            Step& added = timeline.steps.emplace_back();
            added.entry = entry;
            added.loop = loop;
            added.step = step;
            added.tempo = tempo;
            added.startsEntry = loop == 0 && step == 1;
            // An offset, not a pointer, because hits grows as later steps are appended.
            added.firstHit = timeline.hits.size();
            // At most one hit per channel, so the count fits a byte.
            added.hitCount = static_cast<uint8_t>(hits.size());
            timeline.hits.insert(timeline.hits.end(), hits.begin(), hits.end());
        }
    }
}

} // namespace

int Hit::level() const
{
    return levelDigit == ' ' ? 1 : strToInt(std::string(1, levelDigit));
}

int Hit::renderLevel() const
{
    constexpr uint8_t kLongestWithoutLevel = 10;
    if (textLength <= kLongestWithoutLevel)
        return 0;
    // Exactly 11 characters: the 12th is absent, so a lone NUL character goes to the conversion.
    if (textLength < kCarriesLevel)
        return strToInt(std::string(1, '\0'));
    return level();
}

std::optional<Hit> resolveCell(const Cell& cell, int channel, const Kit& kit, Lookup lookup)
{
    // An empty cell is looked up too: it matches the unnamed placeholder
    // at once, unless a kit names that.
    Hit hit;
    hit.channel = static_cast<uint8_t>(channel);
    std::string text = cell.text();
    hit.textLength = static_cast<uint8_t>(std::min<size_t>(text.size(), Hit::kCarriesLevel));
    // Blanking the level character lets "Snare     [3]" be looked up as "Snare     [ ]", the kit's
    // name, with '3' kept as levelDigit.
    if (text.size() > Cell::kLevelAt) {
        hit.levelDigit = text[Cell::kLevelAt];
        text[Cell::kLevelAt] = ' ';
    }
    const auto found = std::find_if(kit.names.begin(), kit.names.end(),
                                    [&](const std::string& name) { return sameName(name, text, lookup); });
    // A match at index 0, the placeholder, is never returned here: found is then not end, so the
    // slot search is skipped and the final test decides.
    if (found != kit.names.end() && found != kit.names.begin()) {
        if (lookup == Lookup::Live && found->empty())
            return std::nullopt;
        hit.number = static_cast<int>(found - kit.names.begin());
        return hit;
    }
    // Tried only when no kit name matched at all; a slot hit discards the cell's level character
    // and length.
    for (int slot = 1; slot <= kSlotCount && found == kit.names.end(); ++slot) {
        if (sameName(Cell::slot(slot).text(), text, lookup)) {
            hit.kind = Hit::Kind::Slot;
            hit.number = slot;
            hit.levelDigit = ' ';
            hit.textLength = Hit::kCarriesLevel;
            return hit;
        }
    }
    // E.g. an empty cell with the default kit matches the empty placeholder and has a blank level
    // character, so it returns nothing; an unmatched text whose 12th character is 'a' comes back
    // as number 0.
    const bool placeholderPlays = lookup == Lookup::Live && !kit.names.empty() && !kit.names.front().empty();
    const bool unreadable = hit.levelDigit != ' ' && !std::isdigit(static_cast<unsigned char>(hit.levelDigit));
    if (placeholderPlays || unreadable)
        return hit;
    return std::nullopt;
}

Timeline songTimeline(const PlayList& playList, int start, const PatternSource& patterns, const Kit& kit,
                      const TimelineRules& rules)
{
    Timeline timeline;
    // Cumulative over entries and 64-bit, since loops × length can exceed int.
    int64_t steps = 0;
    const int count = static_cast<int>(playList.entries.size());
    for (int entry = std::max(start, 0); entry < count; ++entry) {
        const Pattern pattern = patterns(playList.entries[static_cast<size_t>(entry)].name);
        const int length = pattern.length();
        steps += static_cast<int64_t>(pattern.loops()) * length;
        // E.g. entries of 16 steps with 4000 loops add 64,000 each: the 16th brings the total to
        // 1,024,000 and throws before it is appended, discarding the timeline.
        if (steps > kMaxSteps)
            throw Exception("The play list is too long to play: more than " + intToStr(kMaxSteps)
                            + " steps with the loops of its patterns");
        appendPattern(timeline, entry, pattern, length, kit, rules);
    }
    return timeline;
}

Timeline patternTimeline(const Pattern& pattern, const Kit& kit, const TimelineRules& rules)
{
    const int length = pattern.length();
    if (static_cast<int64_t>(pattern.loops()) * length > kMaxSteps)
        throw Exception("The pattern is too long to play: more than " + intToStr(kMaxSteps) + " steps with its loops");
    Timeline timeline;
    appendPattern(timeline, 0, pattern, length, kit, rules);
    return timeline;
}

} // namespace dt::music
