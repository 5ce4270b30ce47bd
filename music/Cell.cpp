/*
 * Turns the text of a grid or file cell into a Cell and back. fromText tries the kit form first (a
 * blank or digit at kLevelAt), then an exact slot name, and otherwise keeps the text whole. This
 * lets text() rebuild the exact original: a kit cell by writing its level back into the
 * instrument, a slot cell from its number.
 */
#include "music/Cell.h"

#include <stdexcept>

namespace dt::music {

namespace {

const std::string kSlotPrefix = "Sample";

bool isLevelDigit(char c)
{
    return c == ' ' || (c >= '0' && c <= '9');
}

// "Sample1" .. "Sample32" exactly as the instrument list spells them, or 0.
int slotNamed(const std::string& text)
{
    // Takes one or two digits after the prefix with no leading zero, so "Sample07" and "Sample100"
    // stay plain text; "Sample33" parses to 33, which is over kSlotCount and gives 0.
    if (text.size() < kSlotPrefix.size() + 1 || text.size() > kSlotPrefix.size() + 2
        || text.compare(0, kSlotPrefix.size(), kSlotPrefix) != 0 || text[kSlotPrefix.size()] == '0')
        return 0;
    int slot = 0;
    for (size_t i = kSlotPrefix.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        slot = slot * 10 + (text[i] - '0');
    }
    return slot <= Cell::kSlotCount ? slot : 0;
}

} // namespace

Cell Cell::kit(const std::string& instrument, char level)
{
    // The instrument must hold a blank at kLevelAt so that text() can put the level there;
    // anything else throws invalid_argument.
    if (instrument.size() <= kLevelAt || instrument[kLevelAt] != ' ' || !isLevelDigit(level))
        throw std::invalid_argument("not a kit instrument and level: \"" + instrument + "\"");
    Cell cell;
    cell.kind_ = Kind::Kit;
    cell.text_ = instrument;
    cell.level_ = level;
    return cell;
}

Cell Cell::slot(int slot)
{
    if (slot < 1 || slot > kSlotCount)
        throw std::invalid_argument("no sample slot " + std::to_string(slot));
    Cell cell;
    cell.kind_ = Kind::Slot;
    cell.slot_ = slot;
    return cell;
}

Cell Cell::fromText(const std::string& text)
{
    if (text.empty())
        return {};
    // A text long enough to carry a level, with a blank or a digit there,
    // is a kit cell: which instrument it names is the kit's to say.
    if (text.size() > kLevelAt && isLevelDigit(text[kLevelAt])) {
        std::string instrument = text;
        // For example, "Snare     [5]" is stored as instrument "Snare     [ ]" with level '5'.
        instrument[kLevelAt] = ' ';
        return kit(instrument, text[kLevelAt]);
    }
    if (const int number = slotNamed(text))
        return slot(number);
    Cell cell;
    cell.kind_ = Kind::Text;
    cell.text_ = text;
    return cell;
}

std::string Cell::text() const
{
    switch (kind_) {
    case Kind::Empty:
        return {};
    case Kind::Kit: {
        std::string text = text_;
        text[kLevelAt] = level_;
        return text;
    }
    case Kind::Slot:
        return kSlotPrefix + std::to_string(slot_);
    case Kind::Text:
        return text_;
    }
    // Reached only for a kind outside the enumeration.
    return {};
}

} // namespace dt::music
