/*
 * Checks that the music model's gain and pan functions give the numbers used by live playback and
 * by the render code. Live levels are compared with levelVolume, kit gains with hitVolume, slot
 * gains and pans with slotInstrument and kitInstrument, and the pan law with wavaudio::panGains.
 * Where a render's bytes depend on a value, the two must match bit for bit.
 */
#include "music/Gain.h"
#include "render/MixMath.h"
#include "render/RenderPlan.h"
#include "sequencer/CellSound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dt {
namespace {

// The same double to the last bit: a render's bytes depend on it.
bool sameBits(double a, double b)
{
    // memcmp compares the stored bits, so 0.0 and -0.0 count as different here, although == treats
    // them as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Gain, LiveLevelsAreFiveDecibelSteps)
{
    const struct {
        int level;
        int32_t volume;
    } cases[] = {{0, 0}, {1, -500}, {2, -1000}, {5, -2500}, {9, -4500}};
    for (const auto& c : cases) {
        EXPECT_EQ(music::liveVolume(c.level), c.volume) << c.level;
        EXPECT_EQ(music::liveVolume(c.level), levelVolume(c.level)) << "live playback's own law";
    }
}

TEST(Gain, RenderLevelsAreTheRendersOwn)
{
    const struct {
        int level;
        double gain;
    } cases[] = {{0, 10.0 / 9}, {1, 1.0}, {5, 5.0 / 9}, {9, 1.0 / 9}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(music::renderKitGain(c.level), c.gain) << c.level;
        EXPECT_TRUE(sameBits(music::renderKitGain(c.level), hitVolume(kitInstrument("/w", 1, "Kick", 0), c.level)))
            << c.level;
    }
}

TEST(Gain, RenderSlotGainsAndPansAreTheRendersOwn)
{
    for (const int32_t value : {-10000, -4000, -2001, -1, 0, 1, 777, 2000, 4000, 10000}) {
        SlotSettings settings;
        settings.volume = value;
        settings.pan = value;
        const RenderInstrument slot = slotInstrument("/w", 16, 3, settings);
        EXPECT_TRUE(sameBits(music::renderSlotGain(value), slot.slotVolume)) << value;
        EXPECT_TRUE(sameBits(music::renderSlotPan(value), slot.pan)) << value;
        EXPECT_TRUE(sameBits(music::renderKitPan(value), kitInstrument("/w", 1, "Kick", value).pan)) << value;
    }
    // Slot gain is silent at -4000 and unity at 0. Kit pan reaches full left at -2000, while slot
    // pan reaches full right only at 4000, so the two pan scales differ.
    EXPECT_DOUBLE_EQ(music::renderSlotGain(-4000), 0.0);
    EXPECT_DOUBLE_EQ(music::renderSlotGain(0), 1.0);
    EXPECT_DOUBLE_EQ(music::renderKitPan(-2000), -1.0);
    EXPECT_DOUBLE_EQ(music::renderSlotPan(4000), 1.0);
}

TEST(Gain, TheRendersPanLaw)
{
    const struct {
        double pan;
        double left;
        double right;
    } cases[] = {{-2, 1, 0}, {-1, 1, 0}, {-0.3, 1, 0.7}, {0, 1, 1}, {0.25, 0.75, 1}, {1, 0, 1}, {1.5, 0, 1}};
    for (const auto& c : cases) {
        const music::RenderPanGains gains = music::renderPanGains(c.pan);
        const wavaudio::PanGains today = wavaudio::panGains(c.pan);
        EXPECT_DOUBLE_EQ(gains.left, c.left) << c.pan;
        EXPECT_DOUBLE_EQ(gains.right, c.right) << c.pan;
        EXPECT_TRUE(sameBits(gains.left, today.left) && sameBits(gains.right, today.right)) << c.pan;
    }
}

} // namespace
} // namespace dt
