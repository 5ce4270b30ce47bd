#include "MixerRig.h"

namespace dt::test {
namespace {

std::vector<uint8_t> click()
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 64; ++i) {
        bytes.push_back(0x00);
        bytes.push_back(0x40); // 16384, mono 16-bit
    }
    return bytes;
}

// A tick handed to the GUI thread a few milliseconds late still starts its
// sound where the tick was due.
TEST(StampScope, APlayIsHeardWhereItsStampSaysNotWhenItWasMade)
{
    MixerRig rig;
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), click());
    rig.pull(1024);
    const auto dueAt = rig.timeOfFrame(1500);
    rig.at(1500 + 441); // the handler runs 10 ms after the tick was due
    {
        const StampScope stamp(dueAt);
        buffer->play(false);
    }
    rig.pullUntil(8192);
    EXPECT_EQ(rig.onset(), 1500 + static_cast<int64_t>(rig.mixer.latencyFrames()));
}

TEST(StampScope, TheEpochAndFutureStampsLeaveTheClockInCharge)
{
    for (const bool future : {false, true}) {
        MixerRig rig;
        auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), click());
        rig.pull(1024);
        rig.at(2000);
        {
            const StampScope stamp(future ? rig.timeOfFrame(3000) : std::chrono::steady_clock::time_point{});
            buffer->play(false);
        }
        rig.pullUntil(8192);
        EXPECT_EQ(rig.onset(), 2000 + static_cast<int64_t>(rig.mixer.latencyFrames())) << future;
    }
}

// A play placed at a frame starts there, however early it was made and
// whatever the size of the pulls; one whose frame has gone by starts at
// once and counts as late.
TEST(FrameScope, APlacedPlayStartsAtItsFrame)
{
    struct Case {
        int64_t frame;
        size_t chunk;
        int64_t heardAt;
        uint64_t late;
    };
    const Case cases[] = {
        {5292, 1024, 5292, 0},   {5292, 441, 5292, 0}, {4096, 1024, 4096, 0},
        {20000, 4096, 20000, 0}, {100, 1024, 4096, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        MixerRig rig;
        auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), click());
        rig.pull(4096);
        {
            const FrameScope at(c.frame);
            buffer->play(false);
        }
        rig.pullUntil(static_cast<uint64_t>(c.frame) + 8192, c.chunk);
        EXPECT_EQ(rig.onset(), c.heardAt);
        EXPECT_EQ(rig.mixer.lateStarts(), c.late);
    }
}

// A voice made a moment ago (its making is still on its way) plays at the
// frame its first placed play names.
TEST(FrameScope, AVoiceJustMadePlaysAtItsPlacedFrame)
{
    MixerRig rig;
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), click());
    {
        const FrameScope at(300);
        buffer->play(false);
    }
    rig.pullUntil(8192);
    EXPECT_EQ(rig.onset(), 300);
}

// Calls placed far ahead do not hold up the ordinary ones made after them
// (a preview click while the transport has a step queued).
TEST(FrameScope, APlacedCallDoesNotHoldUpTheStampedOnes)
{
    MixerRig rig;
    auto placed = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), click());
    auto stamped = makeConstant(rig.mixer, 64, -16384);
    rig.pull(1024);
    {
        const FrameScope at(20000);
        placed->play(false);
    }
    rig.at(1024);
    stamped->play(false);
    rig.pullUntil(30000);
    const int64_t heard = 1024 + static_cast<int64_t>(rig.mixer.latencyFrames());
    EXPECT_EQ(rig.onset(), heard);
    EXPECT_LT(rig.left(static_cast<uint64_t>(heard)), 0);
    EXPECT_EQ(rig.onset(heard + 64), 20000);
}

// A pad's play, placed a short delay ahead, starts at its frame although
// playback placed a step further ahead before it; Stop takes back the
// step, not the pad.
TEST(FrameScope, ALivePlayDoesNotWaitBehindPlaybacksSteps)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "Stop pressed" : "playing on");
        MixerRig rig;
        auto step = makeConstant(rig.mixer, 64, -16384);
        auto pad = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), click());
        rig.pull(1024);
        {
            const FrameScope at(20000);
            step->play(false);
        }
        {
            const FrameScope at(5000, FrameScope::Queue::Live);
            pad->play(false);
        }
        if (stopped)
            rig.mixer.cancelPlacedPlays();
        rig.pullUntil(30000);
        EXPECT_EQ(rig.onset(), 5000);
        EXPECT_GT(rig.left(5000), 0) << "the pad";
        EXPECT_EQ(rig.onset(5000 + 64), stopped ? -1 : 20000);
        EXPECT_EQ(rig.mixer.lateStarts(), 0u);
    }
}

} // namespace
} // namespace dt::test
