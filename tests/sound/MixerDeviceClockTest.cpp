#include "MixerRig.h"

#include <random>

namespace dt::test {
namespace {

// A device that pulls 1024 frames per period, each callback early or late
// at random by up to jitterMs, with a pause of stallMs before period
// stallAt (its output is then heard that much later).  Hits are played at
// their stamps, between the callbacks around them.
struct JitteryDevice {
    ManualClock clock;
    SoundMixer mixer{clock.function()};
    std::chrono::steady_clock::time_point origin = clock.now();
    std::vector<int16_t> out;

    void at(double seconds) { clock.set(origin + std::chrono::nanoseconds(std::llround(seconds * 1e9))); }

    // Plays `hit` every `tick` seconds from `first` on, `hits` times, and
    // returns the onsets found in the output.
    std::vector<int64_t> play(MixerBuffer& hit, double jitterMs, double first, double tick, int hits,
                              uint64_t stallAt = 0, double stallMs = 0)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> jitter(-jitterMs * 1e-3, jitterMs * 1e-3);
        double last = -1;
        int next = 0;
        for (uint64_t period = 0; next < hits || period * 1024 < (first + hits * tick + 0.2) * 44100; ++period) {
            const double stall = period >= stallAt && stallAt > 0 ? stallMs * 1e-3 : 0;
            const double callback = std::max(last + 1e-6, double(period) * 1024 / 44100 + stall + jitter(random));
            for (; next < hits && first + next * tick < callback; ++next) {
                at(first + next * tick);
                hit.stop();
                hit.setCurrentPosition(0);
                hit.play(false);
            }
            at(callback);
            last = callback;
            out.resize(out.size() + 2 * 1024);
            mixer.render(out.data() + out.size() - 2 * 1024, 1024);
        }
        std::vector<int64_t> onsets;
        for (size_t f = 0; f < out.size() / 2; ++f)
            if (out[2 * f] != 0 && (onsets.empty() || f > size_t(onsets.back()) + 1000))
                onsets.push_back(static_cast<int64_t>(f));
        return onsets;
    }
};

std::shared_ptr<MixerBuffer> click(SoundMixer& mixer)
{
    return makeConstant(mixer, 200, 10000);
}

// Hits 120 ms apart land 5292 frames apart from the first hit after the
// device opened, whatever the callbacks' timing: jitter moves the line they
// are placed through by well under a tenth of a millisecond between hits.
TEST(MixerDeviceClock, CallbackJitterDoesNotReachTheStarts)
{
    for (const double jitterMs : {0.0, 2.0, 5.0}) {
        JitteryDevice device;
        auto hit = click(device.mixer);
        const auto onsets = device.play(*hit, jitterMs, 0.2137, 0.120, 64);
        ASSERT_EQ(onsets.size(), 64u) << jitterMs;
        for (size_t k = 1; k < onsets.size(); ++k)
            EXPECT_NEAR(onsets[k] - onsets[k - 1], 5292, 4) << "jitter " << jitterMs << " ms, gap " << k;
        EXPECT_EQ(device.mixer.lateStarts(), 0u) << jitterMs;
    }
}

// A device that stopped pulling for a moment plays everything after it that
// much later.  A stall sets the line again within a second, so later hits
// are heard with the latency they had before, keep their spacing and do not
// start late; a slip too small to set the line again is heard at most that
// much later, never sooner, and leaves no lasting wobble.
TEST(MixerDeviceClock, AStalledDeviceIsFollowed)
{
    constexpr double kFirst = 0.2137;
    constexpr double kTick = 0.120;
    constexpr int kHits = 60;
    const struct {
        double stallMs;
        // How much later than before the stall the last hits are heard, in
        // milliseconds: the least and the most.
        double laterMin;
        double laterMax;
    } rows[] = {
        {150.0, -0.25, 0.25},
        {8.0, 0, 8},
    };
    for (const auto& row : rows) {
        JitteryDevice device;
        auto hit = click(device.mixer);
        const auto onsets = device.play(*hit, 1.0, kFirst, kTick, kHits, 100, row.stallMs);
        ASSERT_GE(onsets.size(), 50u) << row.stallMs;
        EXPECT_LE(device.mixer.lateStarts(), 2u) << "only hits stamped during the stall itself";
        // When a hit is heard after its stamp, in frames: its onset, played
        // the stall's length later than the frames count once the device
        // stalled.  Hits that started together during the stall are heard
        // as one, so the last onsets are counted from the last hit.
        auto heardAfterMs = [&](size_t onset, int hitIndex, double stallMs) {
            return double(onsets[onset]) / 44.1 + stallMs - (kFirst + hitIndex * kTick) * 1000;
        };
        const double before = heardAfterMs(0, 0, 0);
        for (size_t k = onsets.size() - 20; k < onsets.size(); ++k) {
            const int hitIndex = kHits - static_cast<int>(onsets.size() - k);
            EXPECT_NEAR(onsets[k] - onsets[k - 1], 5292, 4) << "stall " << row.stallMs << " ms, gap " << k;
            const double later = heardAfterMs(k, hitIndex, row.stallMs) - before;
            EXPECT_GE(later, row.laterMin) << "stall " << row.stallMs << " ms, hit " << hitIndex;
            EXPECT_LE(later, row.laterMax) << "stall " << row.stallMs << " ms, hit " << hitIndex;
        }
    }
}

} // namespace
} // namespace dt::test
