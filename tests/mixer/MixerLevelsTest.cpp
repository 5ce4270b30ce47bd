/*
 * Checks the mixer's gain stage by playing steady or ramped buffers through a MixerRig and reading
 * single output frames back. Each case builds a fresh rig, starts a buffer at time zero, pulls
 * enough frames and probes after mixer.latencyFrames(), where a sound started at once first
 * appears. The cases cover volume and pan in hundredths of a decibel, frequency, linear
 * interpolation, 8-bit and stereo sources, and the sum of two voices.
 */
#include "MixerRig.h"

namespace dt::test {
namespace {

TEST(MixerLevels, VolumeAndPanScaleTheChannels)
{
    // Ratios of the output to the source on each side.
    const struct {
        // -600 is -6 dB, a gain of 10^(-6/20) ≈ 0.501, which passes as 0.5 within the tolerance.
        int32_t volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},       {-600, 0, 0.5, 0.5},   // about -6 dB halves the amplitude
        {-1200, 0, 0.25, 0.25}, {0, -10000, 1.0, 0.0}, // full left: the right is 100 dB down
        {0, 10000, 0.0, 1.0},   {0, -600, 1.0, 0.5},   // the near side keeps its level
        {0, 600, 0.5, 1.0},     {-600, 600, 0.25, 0.5}, {-10000, 0, 0.0, 0.0},
    };
    const int16_t source = 16000;
    for (const auto& c : cases) {
        MixerRig rig;
        auto buffer = makeConstant(rig.mixer, 8000, source);
        ASSERT_EQ(buffer->setVolume(c.volume), MixOk);
        ASSERT_EQ(buffer->setPan(c.pan), MixOk);
        ASSERT_EQ(buffer->play(false), MixOk);
        rig.pullUntil(6000);
        // 1000 frames past the onset lies well inside the 8000-frame sound, clear of both edges.
        const uint64_t probe = rig.mixer.latencyFrames() + 1000;
        // The tolerance is 0.005 plus 1% of the expected ratio: a silent side must read below
        // 0.005 of the source, while the ratio 0.5 may be off by up to 0.01.
        EXPECT_NEAR(rig.left(probe) / double(source), c.left, 0.005 + c.left * 0.01)
            << "volume " << c.volume << " pan " << c.pan;
        EXPECT_NEAR(rig.right(probe) / double(source), c.right, 0.005 + c.right * 0.01)
            << "volume " << c.volume << " pan " << c.pan;
    }
}

TEST(MixerLevels, FullLevelPassesSixteenBitSamplesUnchanged)
{
    MixerRig rig;
    std::vector<int16_t> samples;
    // Multiplying by the prime 7919 and wrapping to 16 bits scatters values over the whole signed
    // range, starting at -32768, so any scaling at full level would show.
    for (int i = 0; i < 3000; ++i)
        samples.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(samples));
    buffer->play(false);
    rig.pullUntil(6000);
    const uint64_t first = rig.mixer.latencyFrames();
    for (size_t i = 0; i < samples.size(); ++i) {
        // A mono source reaches both output sides sample for sample.
        ASSERT_EQ(rig.left(first + i), samples[i]) << i;
        ASSERT_EQ(rig.right(first + i), samples[i]) << i;
    }
}

TEST(MixerLevels, FrequencySetsThePlayingLength)
{
    const struct {
        uint32_t bufferRate;
        int32_t frequency;
        uint64_t length;
    } cases[] = {
        {44100, 0, 1000},     {44100, 44100, 1000}, {44100, 88200, 500}, // doubled: half the length
        {44100, 22050, 2000}, {22050, 0, 2000},                          // 0 is the buffer's own rate
        {88200, 0, 500},      {11025, 44100, 1000},
    };
    for (const auto& c : cases) {
        MixerRig rig;
        auto buffer = makeConstant(rig.mixer, 1000, 9000, c.bufferRate);
        ASSERT_EQ(buffer->setFrequency(c.frequency), MixOk);
        EXPECT_EQ(buffer->frequency(), c.frequency ? uint32_t(c.frequency) : c.bufferRate);
        buffer->play(false);
        rig.pullUntil(8000);
        const int64_t onset = rig.onset();
        // Started at time zero, the sound begins exactly one latency into the output.
        ASSERT_EQ(onset, rig.mixer.latencyFrames());
        EXPECT_EQ(rig.soundingRun(onset), c.length) << c.bufferRate << " Hz at " << c.frequency;
    }
}

TEST(MixerLevels, ResamplingInterpolatesBetweenSamples)
{
    MixerRig rig;
    std::vector<int16_t> ramp;
    // The ramp rises 200 per sample. At half rate each output frame advances half a sample, so
    // with linear interpolation frame i reads i × 100; for example, frame 3 lies between 200 and
    // 400 and reads 300.
    for (int i = 0; i < 100; ++i)
        ramp.push_back(static_cast<int16_t>(i * 200));
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(ramp));
    buffer->setFrequency(22050);
    buffer->play(false);
    rig.pullUntil(4000);
    const uint64_t first = rig.mixer.latencyFrames();
    // 190 frames reach source position 94.5, which stays inside the 100-sample ramp.
    for (uint64_t i = 0; i < 190; ++i)
        ASSERT_EQ(rig.left(first + i), static_cast<int16_t>(i * 100)) << i;
}

TEST(MixerLevels, EightBitDataIsCentredAt128)
{
    const struct {
        uint8_t byte;
        int16_t out;
    } cases[] = {{128, 0}, {255, 127 * 256}, {0, -32768}, {192, 64 * 256}, {100, -28 * 256}};
    for (const auto& c : cases) {
        MixerRig rig;
        auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 8, 1), std::vector<uint8_t>(500, c.byte));
        buffer->play(false);
        rig.pullUntil(3000);
        const uint64_t probe = rig.mixer.latencyFrames() + 100;
        EXPECT_EQ(rig.left(probe), c.out) << int(c.byte);
        EXPECT_EQ(rig.right(probe), c.out) << int(c.byte);
    }
}

TEST(MixerLevels, NewEightBitBuffersHoldSilence)
{
    MixerRig rig;
    // Never written. Zero bytes would play as -32768, so an onset of -1 (no nonzero frame) shows a
    // new 8-bit buffer starts at 128.
    auto buffer = rig.mixer.createBuffer(PcmFormat::make(8000, 8, 2), 4000, MixerFlags::ControlAll);
    buffer->play(true);
    rig.pullUntil(6000);
    EXPECT_EQ(rig.onset(), -1);
}

TEST(MixerLevels, StereoSourcesKeepTheirSides)
{
    for (const uint16_t bits : {8, 16}) {
        MixerRig rig;
        std::vector<uint8_t> bytes;
        if (bits == 16) {
            bytes = samples16({1000, -2000, 1000, -2000, 1000, -2000});
        } else {
            // Interleaved left then right: 128 + 4 and 128 - 8 scale to 1024 and -2048.
            bytes = {128 + 4, 128 - 8, 128 + 4, 128 - 8, 128 + 4, 128 - 8};
        }
        auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, bits, 2), bytes);
        buffer->play(true);
        rig.pullUntil(3000);
        const uint64_t probe = rig.mixer.latencyFrames() + 1;
        EXPECT_EQ(rig.left(probe), bits == 16 ? 1000 : 1024) << bits;
        EXPECT_EQ(rig.right(probe), bits == 16 ? -2000 : -2048) << bits;
    }
}

TEST(MixerLevels, VoicesAddUpAndClipAtTheSampleLimits)
{
    const struct {
        int16_t a, b, out;
    } cases[] = {{1000, 2000, 3000}, {-1000, 600, -400}, {20000, 20000, 32767}, {-20000, -20000, -32768}};
    for (const auto& c : cases) {
        MixerRig rig;
        auto first = makeConstant(rig.mixer, 2000, c.a);
        auto second = makeConstant(rig.mixer, 2000, c.b);
        first->play(false);
        second->play(false);
        rig.pullUntil(4000);
        EXPECT_EQ(rig.left(rig.mixer.latencyFrames() + 10), c.out) << c.a << " + " << c.b;
    }
}

} // namespace
} // namespace dt::test
