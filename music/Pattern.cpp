/*
 * Stores a pattern's grid texts and cells in fixed arrays sized for the longest pattern. Each
 * accessor checks its step, column or channel through an index helper that throws out_of_range
 * outside its range. Length and time live only as header texts, so length() parses its text on
 * every call, and setLengthAndTime writes both together with the labels and channel captions.
 * Tempo and loops are clamped when set rather than refused.
 */
#include "music/Pattern.h"

#include "common/Errors.h"
#include "common/Numbers.h"

#include <algorithm>
#include <stdexcept>

namespace dt::music {

namespace {

constexpr int kStartLength = 16;
constexpr int kStartTime = 4;

size_t stepIndex(int step)
{
    // Steps 1 .. 65 map to 0 .. 64; step 65 is the row past the longest length.
    if (step < 1 || step > Pattern::kStepRows)
        throw std::out_of_range("no step " + std::to_string(step));
    return static_cast<size_t>(step - 1);
}

size_t columnIndex(int column)
{
    // Columns are used as given, 0 .. 6; channels below are 1 .. 6 mapped to 0 .. 5.
    if (column < 0 || column >= Pattern::kColumns)
        throw std::out_of_range("no column " + std::to_string(column));
    return static_cast<size_t>(column);
}

size_t channelIndex(int channel)
{
    if (channel < 1 || channel > Pattern::kChannels)
        throw std::out_of_range("no channel " + std::to_string(channel));
    return static_cast<size_t>(channel - 1);
}

} // namespace

Pattern::Pattern()
{
    header_[1] = "Length:";
    header_[3] = "Time:";
    setLengthAndTime(kStartLength, kStartTime);
}

int Pattern::length() const
{
    return strToInt(header_[2]);
}

std::optional<int> Pattern::time() const
{
    try {
        // An unreadable time gives nullopt, whereas length() lets EConvertError through.
        return strToInt(header_[4]);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

void Pattern::setLengthAndTime(int length, int time)
{
    // Checked before anything is written, so a refused call changes nothing; time has no upper
    // bound.
    if (length < 1 || length > kMaxLength || time < 1)
        throw std::invalid_argument("no pattern of " + std::to_string(length) + " steps in groups of "
                                    + std::to_string(time));
    header_[2] = intToStr(length);
    header_[4] = intToStr(time);
    // Step n's label: "n:k", k counting within its group, "*" on a group's
    // first step.
    for (int step = 1; step <= length; ++step) {
        // With length 8 and time 4, the labels are "1:0*", "2:1", "3:2", "4:3", "5:0*" .. "8:3";
        // labels past the length keep their old text.
        const int k = (step - 1) % time;
        labels_[stepIndex(step)] = intToStr(step) + ":" + intToStr(k) + (k == 0 ? "*" : "");
    }
    // Column 0 of the channel row is left as it was.
    for (int channel = 1; channel <= kChannels; ++channel)
        channels_[columnIndex(channel)] = "Channel:" + intToStr(channel);
}

void Pattern::setTempo(int tempo)
{
    // For example, 200 becomes 140 and 0 becomes 5.
    tempo_ = std::clamp(tempo, kTempoMin, kTempoMax);
}

void Pattern::setLoops(int loops)
{
    // Zero or a negative count becomes 1.
    loops_ = std::max(loops, 1);
}

const Cell& Pattern::cell(int step, int channel) const
{
    // Steps past the length are reachable too, since their hidden cells are kept.
    return cells_[stepIndex(step)][channelIndex(channel)];
}

void Pattern::setCell(int step, int channel, const Cell& cell)
{
    cells_[stepIndex(step)][channelIndex(channel)] = cell;
}

const std::string& Pattern::headerText(int column) const
{
    return header_[columnIndex(column)];
}

void Pattern::setHeaderText(int column, const std::string& text)
{
    header_[columnIndex(column)] = text;
}

const std::string& Pattern::channelText(int column) const
{
    return channels_[columnIndex(column)];
}

void Pattern::setChannelText(int column, const std::string& text)
{
    channels_[columnIndex(column)] = text;
}

const std::string& Pattern::stepLabel(int step) const
{
    return labels_[stepIndex(step)];
}

void Pattern::setStepLabel(int step, const std::string& text)
{
    labels_[stepIndex(step)] = text;
}

} // namespace dt::music
