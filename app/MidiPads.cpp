/*
 * Pure helpers that map MIDI pad input onto the kit. They turn velocities into levels and back, a
 * note into an instrument-list index, raw MIDI bytes into a pad note or a transport request, and
 * an entry plus a level into the cell text that plays it.
 */
#include "app/MidiPads.h"

#include "render/DrumNoteMap.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {

constexpr int kLoudest = 1;
constexpr int kQuietest = 9;
constexpr int kMaxVelocity = 127;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kStatusKind = 0xF0;
constexpr uint8_t kChannelBits = 0x0F;
// Where a cell's text holds its level digit.
constexpr size_t kLevelColumn = 11;

} // namespace

int levelForVelocity(int velocity)
{
    // Velocity 127 gives 10 - 9 = 1. Velocity 1 gives 9.93, which rounds to 10 and is clamped to
    // 9.
    const double level = 10.0 - 9.0 * std::clamp(velocity, 1, kMaxVelocity) / kMaxVelocity;
    return std::clamp(static_cast<int>(std::lround(level)), kLoudest, kQuietest);
}

int velocityForLevel(int level)
{
    // For example, level 5 gives 127 x 5 / 9 = 70.6, which rounds to 71.
    return static_cast<int>(std::lround(kMaxVelocity * (10.0 - std::clamp(level, kLoudest, kQuietest)) / 9.0));
}

int instrumentForNote(int note, const std::vector<std::string>& instrumentList, int kitLastIndex)
{
    const int last = static_cast<int>(instrumentList.size()) - 1;
    // Index 0 is never matched, so 0 can mean no instrument. Empty entries within the kit are
    // skipped.
    for (int index = 1; index <= last; ++index) {
        if (index <= kitLastIndex && instrumentList[static_cast<size_t>(index)].empty())
            continue;
        if (drumNoteOf(index, instrumentList, kitLastIndex) == note)
            return index;
    }
    return 0;
}

int padNote(const uint8_t* bytes, size_t size, int channelFilter)
{
    // The status byte's high nibble must be 0x90; a velocity of 0 is a note-off and is rejected.
    if (size < 3 || (bytes[0] & kStatusKind) != kNoteOn || bytes[2] == 0)
        return -1;
    // The low nibble 0 to 15 is channel 1 to 16.
    const int channel = (bytes[0] & kChannelBits) + 1;
    if (channelFilter != 0 && channel != channelFilter)
        return -1;
    return bytes[1];
}

TransportMessage transportMessage(const uint8_t* bytes, size_t size)
{
    constexpr uint8_t kStart = 0xFA;
    constexpr uint8_t kContinue = 0xFB;
    constexpr uint8_t kStop = 0xFC;
    if (size != 1)
        return TransportMessage::None;
    // Continue is treated like Start.
    if (bytes[0] == kStart || bytes[0] == kContinue)
        return TransportMessage::Start;
    return bytes[0] == kStop ? TransportMessage::Stop : TransportMessage::None;
}

std::string padCellText(const std::vector<std::string>& instrumentList, int index, int kitLastIndex, int level)
{
    std::string text = instrumentList[static_cast<size_t>(index)];
    // Only kit entries whose text reaches column 11 get a level digit, so level 3 writes '3';
    // entries past the kit's last index come back unchanged.
    if (index <= kitLastIndex && text.size() > kLevelColumn)
        text[kLevelColumn] = static_cast<char>('0' + level);
    return text;
}

} // namespace dt
