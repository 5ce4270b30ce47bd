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

} // namespace
} // namespace dt::test
