/*
 * Checks the plain helpers behind MIDI pads: a velocity to one of nine levels and back, a note
 * number to an index in the instrument list, and a message's raw bytes to a pad note or -1.
 */
#include "WorkingFolder.h"

#include "app/MidiPads.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

TEST(MidiPads, VelocitiesMapToLevelsAndEachLevelsVelocityMapsBack)
{
    // Level 1 is the loudest; the pairs are the ends of each band, 127..120 for level 1, then 14
    // velocities per level down to 35..22, and 21..1 for level 9.
    struct Case {
        int velocity;
        int level;
    } const cases[] = {{127, 1}, {120, 1}, {119, 2}, {106, 2}, {105, 3}, {92, 3}, {91, 4}, {78, 4}, {77, 5},
                       {64, 5},  {63, 6},  {50, 6},  {49, 7},  {36, 7},  {35, 8}, {22, 8}, {21, 9}, {1, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(levelForVelocity(c.velocity), c.level) << "velocity " << c.velocity;
    // Each level's velocity lies inside that level's band, so the round trip lands on the same
    // level; the steps are 14 except 71 to 56.
    const int exported[] = {127, 113, 99, 85, 71, 56, 42, 28, 14};
    for (int level = 1; level <= 9; ++level) {
        EXPECT_EQ(velocityForLevel(level), exported[level - 1]) << "level " << level;
        EXPECT_EQ(levelForVelocity(velocityForLevel(level)), level) << "level " << level;
    }
}

TEST(MidiPads, ANotePlaysTheInstrumentTheExportGivesIt)
{
    // Index 0 is the empty entry, 1 to 4 are kit sounds and 5 and 6 sample slots; kitLast marks
    // the last kit entry, and a note with no match gives 0.
    const std::vector<std::string> list = {"",
                                           test::kitName("Kick"),
                                           test::kitName("Snare"),
                                           test::kitName("Closed HH"),
                                           test::kitName("Whoosh"),
                                           "Sample1",
                                           "Sample2"};
    const int kitLast = 4;
    struct Case {
        int note;
        int index;
    } const cases[] = {
        {36, 1}, {38, 2}, {42, 3}, // General MIDI drums
        {88, 4},                   // the first free note, a sound the table does not know
        {96, 5}, {97, 6},          // sample slots 1 and 2
        {35, 0}, {49, 0}, {98, 0}, // no instrument
    };
    for (const Case& c : cases)
        EXPECT_EQ(instrumentForNote(c.note, list, kitLast), c.index) << "note " << c.note;
    // A kit entry shows its name and the level in brackets; a sample entry shows only its name.
    EXPECT_EQ(padCellText(list, 2, kitLast, 4), "Snare     [4]");
    EXPECT_EQ(padCellText(list, 6, kitLast, 4), "Sample2");
}

TEST(MidiPads, OnlyNoteOnsOnTheChosenChannelArePads)
{
    // Channel 10 note-ons are status 0x99; filter 0 takes any channel; velocity 0, note-offs
    // (0x89), control changes (0xB9) and a two-byte message give -1.
    struct Case {
        std::vector<uint8_t> bytes;
        int filter;
        int note;
    } const cases[] = {
        {{0x99, 38, 100}, 10, 38}, {{0x99, 38, 100}, 0, 38},  {{0x90, 38, 100}, 10, -1},
        {{0x90, 38, 100}, 1, 38},  {{0x9F, 38, 100}, 16, 38}, {{0x99, 38, 0}, 10, -1},
        {{0x89, 38, 100}, 10, -1}, {{0xB9, 38, 100}, 10, -1}, {{0x99, 38}, 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(padNote(c.bytes.data(), c.bytes.size(), c.filter), c.note)
            << std::hex << int(c.bytes[0]) << " filter " << std::dec << c.filter;
}

} // namespace
} // namespace dt
