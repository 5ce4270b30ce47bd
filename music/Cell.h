#pragma once

#include <string>

namespace dt::music {

// One channel of one step: empty, a kit instrument at a level, a sample
// slot, or a text that is none of these.  Files may carry any text in a
// cell and the program keeps it as read, so every cell gives back the very
// text it was made from.
class Cell {
public:
    enum class Kind { Empty, Kit, Slot, Text };

    // The 12th character of a kit cell, the one between the brackets.
    static constexpr size_t kLevelAt = 11;
    static constexpr int kSlotCount = 32;

    Cell() = default;
    // `instrument` as the kit lists it, its level character blank
    // ("Snare     [ ]"); `level` ' ' (counts as 1) or '0' .. '9'.
    static Cell kit(const std::string& instrument, char level = ' ');
    static Cell slot(int slot); // 1 .. 32: "Sample1" .. "Sample32"
    // A cell as a grid or a file holds it, taken apart.
    static Cell fromText(const std::string& text);

    Kind kind() const { return kind_; }
    bool empty() const { return kind_ == Kind::Empty; }
    // Kit cells: the instrument's name as the kit lists it (level blank)
    // and the level character.
    const std::string& instrument() const { return text_; }
    char levelDigit() const { return level_; }
    // Slot cells: 1 .. 32.
    int slotNumber() const { return slot_; }
    // The cell as the grid shows it and files hold it.
    std::string text() const;

    bool operator==(const Cell& other) const = default;

private:
    Kind kind_ = Kind::Empty;
    std::string text_; // kit: the instrument; text: the whole text
    char level_ = ' ';
    int slot_ = 0;
};

} // namespace dt::music
