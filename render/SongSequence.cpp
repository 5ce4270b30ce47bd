/*
 * Builds a song's play sequence straight from its pattern files and finds which instruments that
 * sequence names. songSequence reads each play-list entry's pattern from `start` on. For each
 * entry it appends "//", the clamped tempo and every loop's cells, then ends the whole sequence
 * with "%%%". usedInstruments looks each item up in the instrument list.
 */
#include "render/SongSequence.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "render/RenderPlan.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace dt {

namespace {

// The tempo knob's range, and the play list's limit on spelled-out steps.
constexpr int kTempoMin = 5;
constexpr int kTempoMax = 140;
// The total is loops times length summed over the entries read so far. It is checked after each
// entry.
constexpr int64_t kMaxSteps = 1000000;

// The cells form a grid seven wide: rows 2 .. length + 1 and columns 1 .. 6, at row * 7 + column.
// With length 16, the last cell read is 17 * 7 + 6 = 125. A loop count below 1 still appends the
// pattern once.
void appendPattern(std::vector<std::string>& sequence, const std::vector<std::string>& cells, int length, int tempo,
                   int loops)
{
    sequence.push_back("//");
    sequence.push_back(intToStr(std::clamp(tempo, kTempoMin, kTempoMax)));
    for (int loop = 0; loop < std::max(loops, 1); ++loop)
        for (int row = 2; row <= length + 1; ++row)
            for (int column = 1; column <= 6; ++column)
                sequence.push_back(cells[static_cast<size_t>(row) * 7 + static_cast<size_t>(column)]);
}

} // namespace

std::vector<std::string> songSequence(const std::string& workingFolder, const std::vector<std::string>& entries,
                                      int start)
{
    std::vector<std::string> sequence;
    int64_t steps = 0;
    // A negative start counts as 0. A start at or past the end yields only "%%%".
    for (size_t k = static_cast<size_t>(std::max(start, 0)); k < entries.size(); ++k) {
        const std::vector<std::string> lines = readLines(patternFilePath(workingFolder, entries[k]));
        const int length = patternfile::length(lines);
        const size_t tempoAt = patternfile::tempoLine(length);
        patternfile::line(lines, tempoAt + 1);
        const int tempo = strToInt(lines[tempoAt]);
        const int loops = std::max(strToInt(lines[tempoAt + 1]), 1);
        steps += static_cast<int64_t>(loops) * length;
        // The check comes before the entry's cells are appended. For example, entries of 16 steps
        // looped 70 times add 1120 steps each. Entry 893 brings the total to 1,000,160 and throws.
        if (steps > kMaxSteps)
            throw Exception("The play list is too long to play: more than " + intToStr(kMaxSteps)
                            + " steps with the loops of its patterns");
        appendPattern(sequence, lines, length, tempo, loops);
    }
    sequence.push_back("%%%");
    return sequence;
}

// Items are matched after blankLevel. Items not in the list, and the list's index 0, are never
// counted. For duplicate names the first index wins, since emplace keeps the existing key. The set
// both drops repeats and sorts.
std::vector<int> usedInstruments(const std::vector<std::string>& sequence,
                                 const std::vector<std::string>& instrumentList)
{
    std::unordered_map<std::string, int> indexOf;
    for (size_t i = 0; i < instrumentList.size(); ++i)
        indexOf.emplace(instrumentList[i], static_cast<int>(i));
    std::set<int> used;
    for (const std::string& item : sequence) {
        const auto at = indexOf.find(blankLevel(item));
        if (at != indexOf.end() && at->second > 0)
            used.insert(at->second);
    }
    return {used.begin(), used.end()};
}

} // namespace dt
