#pragma once

#include "music/Cell.h"

#include <array>
#include <optional>
#include <string>

namespace dt::music {

// One drum pattern: its name, length and time, its tempo and loop count,
// and its steps of six channels.
//
// The header row, the channel captions and the step labels are kept as the
// texts a file carried (a pattern file holds them line by line and the
// program writes back what it read), so the typed name, length and time
// read those texts.  The steps past the length keep their cells: a shorter
// pattern read over a longer one hides its last steps without clearing
// them, and a longer length shows them again.
class Pattern {
public:
    static constexpr int kChannels = 6;
    static constexpr int kMaxLength = 64;
    // The longest pattern's steps and the row past them that a file holds.
    static constexpr int kStepRows = kMaxLength + 1;
    static constexpr int kColumns = kChannels + 1;
    // The tempo knob's range: a step lasts 2 x tempo milliseconds.
    static constexpr int kTempoMin = 5;
    static constexpr int kTempoMax = 140;
    static constexpr int kStartTempo = 60;

    // The pattern of a program just started: 16 steps in groups of 4, no
    // name, every cell empty, tempo 60, played once.
    Pattern();

    // Cell (0, 0) of the grid.
    const std::string& name() const { return header_[0]; }
    void setName(const std::string& name) { header_[0] = name; }
    // The step count, the header's third text: EConvertError when that is
    // not an integer (a pattern read from a file always has 1 .. 64).
    int length() const;
    // The size of a label group, the header's fifth text, when it is an
    // integer.
    std::optional<int> time() const;
    // Applies a length and time as the time/bar choice does: the header
    // texts, the labels of steps 1 .. length and the channel captions; no
    // cell changes.
    void setLengthAndTime(int length, int time);

    // The tempo knob's value, 5 .. 140 (other values stop at the nearer end).
    int tempo() const { return tempo_; }
    void setTempo(int tempo);
    // How often a play list plays the pattern, at least 1 (less becomes 1).
    int loops() const { return loops_; }
    void setLoops(int loops);

    // Step 1 .. kStepRows, channel 1 .. 6.
    const Cell& cell(int step, int channel) const;
    void setCell(int step, int channel, const Cell& cell);

    // The texts around the steps, as the grid shows them: header row 0 and
    // channel row 1 (column 0 .. 6), and each step row's label.
    const std::string& headerText(int column) const;
    void setHeaderText(int column, const std::string& text);
    const std::string& channelText(int column) const;
    void setChannelText(int column, const std::string& text);
    const std::string& stepLabel(int step) const;
    void setStepLabel(int step, const std::string& text);

    bool operator==(const Pattern& other) const = default;

private:
    std::array<std::string, kColumns> header_;
    std::array<std::string, kColumns> channels_;
    std::array<std::string, kStepRows> labels_;
    std::array<std::array<Cell, kChannels>, kStepRows> cells_;
    int tempo_ = kStartTempo;
    int loops_ = 1;
};

} // namespace dt::music
