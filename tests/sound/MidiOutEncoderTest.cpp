#include "sound/jack/MidiOutEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dt {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriod = 256;
constexpr uint64_t kNoteOff = 2400; // 50 ms at 48 kHz

// A message at its frame counted from the first period, as text: "1000
// 99 26 7f" (hex bytes).
struct Sent {
    uint64_t frame;
    std::string bytes;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << sent.frame << " " << sent.bytes;
}

std::string hex(const MidiOutEncoder::Message& m)
{
    std::string text;
    for (uint8_t k = 0; k < m.size; ++k) {
        char byte[4];
        std::snprintf(byte, sizeof byte, k ? " %02x" : "%02x", m.bytes[k]);
        text += byte;
    }
    return text;
}

// Runs periods until `until`, handing each period the hits whose absolute
// frames fall in it; before the period that holds a transport call's
// frame, the call is made.
struct Periods {
    MidiOutEncoder encoder{kRate};
    std::vector<Sent> sent;
    uint64_t done = 0;

    void until(uint64_t end, const std::vector<std::pair<uint64_t, MidiOutHit>>& hits = {})
    {
        while (done < end) {
            std::vector<MidiOutHit> inPeriod;
            for (auto [at, hit] : hits)
                if (at >= done && at < done + kPeriod) {
                    hit.frame = static_cast<uint32_t>(at - done);
                    inPeriod.push_back(hit);
                }
            for (const auto& m : encoder.period(kPeriod, inPeriod.data(), inPeriod.size()))
                sent.push_back({done + m.frame, hex(m)});
            done += kPeriod;
        }
    }
    uint32_t frameInNext(uint64_t at) const { return static_cast<uint32_t>(at - done); }
};

TEST(MidiOutEncoder, EachHitsNoteOnIsOnItsFrameAndItsNoteOffAFixedTimeLater)
{
    Periods run;
    run.until(8000, {{300, {0, 36, 127}}, {300, {0, 42, 56}}, {1000, {0, 38, 14}}});
    const std::vector<Sent> expected = {
        {300, "99 24 7f"},
        {300, "99 2a 38"},
        {1000, "99 26 0e"},
        {300 + kNoteOff, "89 24 00"},
        {300 + kNoteOff, "89 2a 00"},
        {1000 + kNoteOff, "89 26 00"},
    };
    EXPECT_EQ(run.sent, expected);
}

TEST(MidiOutEncoder, ANoteThatComesAgainWhileItSoundsIsEndedFirst)
{
    Periods run;
    run.until(6000, {{100, {0, 38, 100}}, {1100, {0, 38, 90}}});
    const std::vector<Sent> expected = {
        {100, "99 26 64"},
        {1100, "89 26 00"},
        {1100, "99 26 5a"},
        {1100 + kNoteOff, "89 26 00"},
    };
    EXPECT_EQ(run.sent, expected);
}

// 6 ticks a step; at 6000 frames a step a tick every 1000 frames, the first
// on Start's frame, and none after Stop.
TEST(MidiOutEncoder, ClockTicksOnTheirFramesFromStartToStop)
{
    Periods run;
    run.until(512);
    run.encoder.start(run.frameInNext(522), 0, 6000.0);
    run.until(2560);
    run.encoder.stop(run.frameInNext(2600));
    run.until(6000);
    const std::vector<Sent> expected = {
        {522, "f2 00 00"}, {522, "fa"}, {522, "f8"}, {1522, "f8"}, {2522, "f8"}, {2600, "fc"},
    };
    EXPECT_EQ(run.sent, expected);
}

TEST(MidiOutEncoder, ATempoThatIsNotWholeFramesKeepsEveryTickWithinHalfAFrame)
{
    Periods run;
    const double framesPerStep = 5512.5 * 4 / 6; // odd fractions of a frame per tick
    run.encoder.start(0, 130, framesPerStep);
    run.until(48000);
    ASSERT_GE(run.sent.size(), 3u);
    EXPECT_EQ(run.sent[0].bytes, "f2 02 01") << "step 130 is 2 + 1 x 128";
    size_t tick = 0;
    for (size_t k = 2; k < run.sent.size(); ++k, ++tick) {
        const double exact = static_cast<double>(tick) * framesPerStep / 6;
        EXPECT_NEAR(static_cast<double>(run.sent[k].frame), exact, 0.5) << "tick " << tick;
    }
    EXPECT_EQ(tick, 79u);
}

TEST(MidiOutEncoder, StopAndAllNotesOffEndEverySoundingNote)
{
    Periods run;
    run.encoder.start(0, 0, 1e9);
    run.until(512, {{10, {0, 36, 127}}, {20, {0, 38, 127}}});
    run.encoder.stop(run.frameInNext(600));
    run.until(768, {{700, {0, 42, 127}}});
    run.encoder.allNotesOff(run.frameInNext(800));
    run.until(8000);
    const std::vector<Sent> expected = {
        {0, "f2 00 00"},   {0, "fa"},         {0, "f8"},         {10, "99 24 7f"},  {20, "99 26 7f"},  {600, "fc"},
        {600, "89 24 00"}, {600, "89 26 00"}, {700, "99 2a 7f"}, {800, "89 2a 00"}, {800, "b9 7b 00"},
    };
    EXPECT_EQ(run.sent, expected);
}

// A note whose own note-off comes before the stop in the stop's period
// ends there, not at the stop; one begun after the stop's frame is not cut;
// the clock runs up to the stop's frame.
TEST(MidiOutEncoder, AStopLeavesEarlierNoteOffsWhereTheyAre)
{
    Periods run;
    run.encoder.start(0, 0, 6 * 1000.0);
    run.until(2304, {{10, {0, 36, 127}}});
    run.encoder.stop(run.frameInNext(2500));
    run.until(8000, {{2520, {0, 38, 127}}});
    const std::vector<Sent> expected = {
        {0, "f2 00 00"},
        {0, "fa"},
        {0, "f8"},
        {10, "99 24 7f"},
        {1000, "f8"},
        {2000, "f8"},
        {10 + kNoteOff, "89 24 00"},
        {2500, "fc"},
        {2520, "99 26 7f"},
        {2520 + kNoteOff, "89 26 00"},
    };
    EXPECT_EQ(run.sent, expected);
    EXPECT_FALSE(run.encoder.running());
}

// Each step puts a tick on its own frame and spaces its ticks by its own
// length, even when the step changes the tempo in the middle of a period:
// the ticks before it keep the old spacing.
TEST(MidiOutEncoder, AStepMovesTheClockOnItsFrameWithinAPeriod)
{
    MidiOutEncoder encoder{kRate};
    std::vector<uint64_t> ticks;
    const auto period = [&](uint64_t start, uint32_t frames) {
        for (const auto& m : encoder.period(frames, nullptr, 0))
            if (m.bytes[0] == 0xf8)
                ticks.push_back(start + m.frame);
    };
    encoder.start(0, 0, 6000.0); // a tick every 1000 frames
    encoder.step(2500, 600.0);   // a short step: a tick every 100 frames
    encoder.step(3100, 6000.0);
    period(0, 4096);
    period(4096, 4096);
    const std::vector<uint64_t> expected = {0,    1000, 2000, 2500, 2600, 2700, 2800, 2900,
                                            3000, 3100, 4100, 5100, 6100, 7100, 8100};
    EXPECT_EQ(ticks, expected);
}

// The channel changes between notes: the note that sounds on the old one
// ends there with All Notes Off, the next note goes out on the new one.
TEST(MidiOutEncoder, AChannelChangeEndsTheOldChannelsNotes)
{
    Periods run;
    run.until(512, {{100, {0, 36, 127}}});
    run.encoder.setChannel(2);
    run.until(8000, {{600, {0, 36, 127}}});
    const std::vector<Sent> expected = {
        {100, "99 24 7f"}, {512, "89 24 00"}, {512, "b9 7b 00"}, {600, "91 24 7f"}, {600 + kNoteOff, "81 24 00"},
    };
    EXPECT_EQ(run.sent, expected);
}

} // namespace
} // namespace dt
