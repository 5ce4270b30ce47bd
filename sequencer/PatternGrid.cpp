/*
 * Sets the grid's shape from the time bar (length and time, step labels and channel row). Also
 * resolves a cell's text to the sound it plays by matching it against the combo box items with its
 * level digit blanked.
 */
#include "sequencer/Sequencer.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cctype>

namespace dt {

std::string timeBarLength(const std::string& entry)
{
    std::string text = entry.substr(0, 2);
    // Examples: an entry starting "8 " gives "8", and one starting "16" gives "16".
    if (text.size() == 2 && text[1] == ' ')
        return text.substr(0, 1);
    return text;
}

std::string timeBarTime(const std::string& entry)
{
    // The time starts at position 5; when its second character is a space only the first is kept,
    // otherwise all of the rest.
    std::string rest = entry.size() > 5 ? entry.substr(5) : std::string();
    if (rest.size() >= 2 && rest[1] == ' ')
        return rest.substr(0, 1);
    return rest;
}

void TSequence::TimeBarChange()
{
    const std::string& text = TimeBar.text();
    if (text.empty())
        return;
    ChosenLength = timeBarLength(text);
    ChosenTime = timeBarTime(text);
}

void TSequence::BitBtn13Click()
{
    if (ChosenLength.empty())
        return;
    StringGrid1.setCell(2, 0, ChosenLength);
    StringGrid1.setCell(4, 0, ChosenTime);
    const int length = strToInt(ChosenLength);
    const int time = strToInt(ChosenTime);
    // Two extra rows hold the header and the channel labels.
    StringGrid1.setRowCount(length + 2);
    WriteStepLabels(length, time);
    WriteChannelRow();
}

void TSequence::WriteStepLabels(int length, int time)
{
    for (int n = 1; n <= length; ++n) {
        // Example with time 4: steps 1 and 5 read "1:0*" and "5:0*", and step 6 reads "6:1". With
        // time 0 every step is starred.
        const int k = time > 0 ? (n - 1) % time : 0;
        std::string label = intToStr(n) + ":" + intToStr(k);
        if (k == 0)
            label += "*";
        StringGrid1.setCell(0, n + 1, label);
    }
}

void TSequence::WriteChannelRow()
{
    for (int c = 1; c <= 6; ++c)
        StringGrid1.setCell(c, 1, "Channel:" + intToStr(c));
}

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    // Characters go through unsigned char, so tolower never receives a negative value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

CellSound TSequence::ResolveCell(const std::string& text) const
{
    CellSound sound;
    std::string lookup = text;
    if (text.size() >= 12) {
        const char digit = text[11];
        sound.level = digit == ' ' ? 1 : strToInt(std::string(1, digit));
        lookup[11] = ' ';
    }
    const auto& items = ComboBox1.items();
    int i = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        if (equalIgnoringCase(items[k], lookup)) {
            i = static_cast<int>(k);
            break;
        }
    }
    // A text matching no item resolves like a match at position 0: it is a kit sound only when
    // item 0 is non-blank.
    if (i < 1)
        i = 0;
    if (i <= KitLastIndex && !items.empty() && !items[static_cast<size_t>(i)].empty()) {
        sound.kind = CellSound::Kind::Kit;
        sound.name = items[static_cast<size_t>(i)];
    } else if (i > KitLastIndex) {
        sound.kind = CellSound::Kind::Sample;
        sound.slot = i - KitLastIndex;
        // Samples play at level 1, whatever digit the text holds.
        sound.level = 1;
    }
    return sound;
}

} // namespace dt
