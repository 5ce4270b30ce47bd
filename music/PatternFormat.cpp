/*
 * Converts between a pattern with its sample slots and the one-value-a-line text of a pattern
 * file. The writer and both readers share one layout: a grid of rows kColumns wide, whose end
 * tempoLine computes, then the tempo, the loop count and two lines per slot. Each reader takes the
 * length first, since it fixes where the grid ends, and checks that the lines it needs exist
 * before readGrid, which indexes without checks, changes the pattern.
 */
#include "music/PatternFormat.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "music/Lines.h"

namespace dt::music {

namespace {

size_t tempoLine(int length)
{
    return static_cast<size_t>(Pattern::kColumns) * static_cast<size_t>(length + 3);
}

int readLength(const std::vector<std::string>& lines)
{
    // The length is the third header text; lineAt is the checked access, raising the index error
    // when the file has fewer lines.
    const int length = strToInt(lineAt(lines, 2));
    if (length < 1 || length > Pattern::kMaxLength)
        throw EConvertError("Pattern length " + intToStr(length) + " is outside 1 to 64 steps");
    return length;
}

// Grid rows 0 .. length + 2: the header, the channel captions, then the
// steps with their labels.  The caller has checked that the lines are there.
void readGrid(const std::vector<std::string>& lines, int length, Pattern& pattern)
{
    size_t at = 0;
    for (int column = 0; column < Pattern::kColumns; ++column)
        pattern.setHeaderText(column, lines[at++]);
    for (int column = 0; column < Pattern::kColumns; ++column)
        pattern.setChannelText(column, lines[at++]);
    // Runs to length + 1, so the row past the last step is read too, the same rows
    // patternFileLines writes.
    for (int step = 1; step <= length + 1; ++step) {
        pattern.setStepLabel(step, lines[at++]);
        for (int channel = 1; channel <= Pattern::kChannels; ++channel)
            pattern.setCell(step, channel, Cell::fromText(lines[at++]));
    }
}

} // namespace

SlotLine SlotLine::of(const SampleSlot& slot)
{
    return {slot.file, slot.frequency, slot.pan};
}

bool SlotLine::empty() const
{
    return fileNamePart(file) == SampleSlot::kEmptyFile;
}

std::vector<SlotLine> slotLines(const SampleSlots& sampleSlots)
{
    std::vector<SlotLine> lines;
    for (const SampleSlot& slot : sampleSlots)
        lines.push_back(SlotLine::of(slot));
    return lines;
}

std::vector<std::string> patternFileLines(const Pattern& pattern, const std::vector<SlotLine>& sampleSlots)
{
    const int length = pattern.length();
    std::vector<std::string> lines;
    // Room for the grid, tempo, loops and a file and frequency per slot; pans are never written
    // here.
    lines.reserve(tempoLine(length) + 2 + 2 * sampleSlots.size());
    for (int column = 0; column < Pattern::kColumns; ++column)
        lines.push_back(pattern.headerText(column));
    for (int column = 0; column < Pattern::kColumns; ++column)
        lines.push_back(pattern.channelText(column));
    for (int step = 1; step <= length + 1; ++step) {
        lines.push_back(pattern.stepLabel(step));
        for (int channel = 1; channel <= Pattern::kChannels; ++channel)
            lines.push_back(pattern.cell(step, channel).text());
    }
    lines.push_back(intToStr(pattern.tempo()));
    lines.push_back(intToStr(pattern.loops()));
    for (const SlotLine& slot : sampleSlots) {
        lines.push_back(slot.file);
        lines.push_back(intToStr(slot.frequency.value_or(0)));
    }
    return lines;
}

void readPatternFile(const std::vector<std::string>& lines, PatternFile& into)
{
    const int length = readLength(lines);
    // at starts on the tempo line, so the check below asks for the grid's last cell.
    size_t at = tempoLine(length);
    // The whole grid block must be there before any cell changes.
    lineAt(lines, at - 1);
    readGrid(lines, length, into.pattern);
    into.pattern.setTempo(strToInt(lineAt(lines, at++)));
    into.pattern.setLoops(strToInt(lineAt(lines, at)));

    // A slot section may end after any slot; a blank slot's frequency line
    // is passed over unread.
    into.sampleSlots.clear();
    // E.g. two slots' four lines after the loops line: passes 1 and 2 read them, pass 3 finds ++at
    // at the end and stops with two slot lines.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (++at >= lines.size())
            break;
        // Added before its frequency is read, so an error on that line leaves the slot's file in
        // `into` without a frequency.
        SlotLine& line = into.sampleSlots.emplace_back();
        line.file = lines[at];
        // A blank slot raises no error: its frequency is kept only when the line is exactly an
        // integer's text, so "0" gives 0 but "x" leaves it absent.
        if (line.empty()) {
            ++at;
            if (at < lines.size())
                if (const int32_t frequency = strToIntDef(lines[at], 0); intToStr(frequency) == lines[at])
                    line.frequency = frequency;
            continue;
        }
        line.frequency = strToInt(lineAt(lines, ++at));
    }
}

Pattern readPatternToPlay(const std::vector<std::string>& lines)
{
    const int length = readLength(lines);
    const size_t at = tempoLine(length);
    // Checks the loops line, the later of the two, so the plain indexing below stays in range.
    lineAt(lines, at + 1);
    Pattern pattern;
    readGrid(lines, length, pattern);
    pattern.setTempo(strToInt(lines[at]));
    pattern.setLoops(strToInt(lines[at + 1]));
    return pattern;
}

} // namespace dt::music
