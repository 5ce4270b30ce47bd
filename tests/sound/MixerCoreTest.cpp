/*
 * Checks SoundMixer end to end through MixerRig: a buffer is filled and played, stereo 16-bit
 * output is pulled in chunks, and single output frames, onsets and sounding runs are inspected.
 * The level tests cover volume and pan in hundredths of a decibel, playing rate, interpolation,
 * 8-bit decoding, stereo sides and clipping of summed voices. The playback tests follow the play
 * cursor, in bytes, through stop, resume, seek, looping, ring refilling and release. The timing
 * tests stamp calls on the manual clock between pulls and expect each call to be heard exactly one
 * latency after its stamp.
 */
#include "MixerRig.h"

namespace dt::test {
namespace {

// Levels are in hundredths of a decibel: a level of h scales the amplitude
// by 10^(h / 2000), and a pan of p lowers only the far channel by |p|.  The
// output is the scaled source rounded to the nearest sample.
TEST(MixerLevels, VolumeAndPanScaleTheChannels)
{
    const int16_t source = 16000;
    const struct {
        int32_t volume, pan;
        int16_t left, right;
    } cases[] = {
        {0, 0, 16000, 16000},      // 0 dB leaves the source as it is
        {-600, 0, 8019, 8019},     // 16000 x 10^-0.3 = 16000 x 0.50119 = 8018.99
        {-1200, 0, 4019, 4019},    // 16000 x 10^-0.6 = 16000 x 0.25119 = 4019.02
        {-2000, 0, 1600, 1600},    // 20 dB down is a tenth
        {-10000, 0, 0, 0},         // 16000 x 10^-5 = 0.16
        {0, -10000, 16000, 0},     // full left: the right is 100 dB down, 0.16
        {0, 10000, 0, 16000},      // full right: the left is 100 dB down
        {0, -600, 16000, 8019},    // the near side keeps its level, the far one is 6 dB down
        {0, 600, 8019, 16000},     // the same, mirrored
        {0, -2000, 16000, 1600},   // a tenth on the far side
        {-600, 600, 4019, 8019},   // left: volume and pan add up to 12 dB down
        {-300, -900, 11327, 4019}, // left: 16000 x 10^-0.15 = 11327.13; right: 3 + 9 = 12 dB down
    };
    // Each case gets a fresh rig, so the clock and the output both start at frame 0 and the sound
    // starts exactly one latency in.
    for (const auto& c : cases) {
        MixerRig rig;
        auto buffer = makeConstant(rig.mixer, 8000, source);
        ASSERT_EQ(buffer->setVolume(c.volume), MixOk);
        ASSERT_EQ(buffer->setPan(c.pan), MixOk);
        ASSERT_EQ(buffer->play(false), MixOk);
        rig.pullUntil(6000);
        // Probing 1000 frames past the onset reads a settled sample from the middle of the
        // 8000-frame sound, not its first frame.
        const uint64_t probe = rig.mixer.latencyFrames() + 1000;
        EXPECT_EQ(rig.left(probe), c.left) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_EQ(rig.right(probe), c.right) << "volume " << c.volume << " pan " << c.pan;
    }
}

TEST(MixerLevels, FullLevelPassesSixteenBitSamplesUnchanged)
{
    MixerRig rig;
    std::vector<int16_t> samples;
    // Steps by 7919 modulo 65536 to spread the samples over the whole 16-bit range. For example, i
    // = 0 gives -32768 and i = 1 gives 7919 - 32768 = -24849.
    for (int i = 0; i < 3000; ++i)
        samples.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(samples));
    buffer->play(false);
    rig.pullUntil(6000);
    // The buffer's rate equals the output rate, so sample i is expected unchanged at output frame
    // latency + i on both channels of the mono source.
    const uint64_t first = rig.mixer.latencyFrames();
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(rig.left(first + i), samples[i]) << i;
        ASSERT_EQ(rig.right(first + i), samples[i]) << i;
    }
}

TEST(MixerLevels, FrequencySetsThePlayingLength)
{
    const struct {
        uint32_t bufferRate;
        int32_t frequency;
        // The length is 1000 source frames times the buffer rate over the playing rate, at an
        // output rate of 44100. For example, 22050 Hz played at 0 keeps 22050, giving 1000 x 44100
        // / 22050 = 2000, and 11025 Hz played at 44100 gives 1000.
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
        // A frequency of 0 is reported back as the buffer's own rate, not as 0.
        EXPECT_EQ(buffer->frequency(), c.frequency ? uint32_t(c.frequency) : c.bufferRate);
        buffer->play(false);
        rig.pullUntil(8000);
        const int64_t onset = rig.onset();
        ASSERT_EQ(onset, rig.mixer.latencyFrames());
        EXPECT_EQ(rig.soundingRun(onset), c.length) << c.bufferRate << " Hz at " << c.frequency;
    }
}

TEST(MixerLevels, ResamplingInterpolatesBetweenSamples)
{
    MixerRig rig;
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100; ++i)
        ramp.push_back(static_cast<int16_t>(i * 200));
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(ramp));
    // At half rate each source sample spans two output frames, so odd frames fall midway between
    // two samples. For example, output frame 3 lies between 200 and 400 and is expected to be 300.
    buffer->setFrequency(22050);
    buffer->play(false);
    rig.pullUntil(4000);
    const uint64_t first = rig.mixer.latencyFrames();
    // Stopping at 190 frames (source position 95) keeps every probe inside the 100-sample ramp.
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
    // Nothing is written to this buffer. A zero byte would decode to -32768, so a fully silent
    // output shows that new 8-bit buffers start at the centre value.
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
            // Interleaved left, right pairs: the left side holds 1000 and the right side -2000 in
            // every frame.
            bytes = samples16({1000, -2000, 1000, -2000, 1000, -2000});
        } else {
            // Offsets of +4 and -8 around 128 decode to 4 x 256 = 1024 and -8 x 256 = -2048.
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

uint32_t playPosition(MixerBuffer& buffer)
{
    // Both cursors are byte offsets, and in this mixer the write cursor is expected to equal the
    // play cursor.
    uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer.getCurrentPosition(&play, &write), MixOk);
    EXPECT_EQ(write, play);
    return play;
}

TEST(MixerPlayback, AOneShotStopsAtItsEndAndGoesBackToTheStart)
{
    MixerRig rig;
    auto buffer = makeConstant(rig.mixer, 3000, 4000);
    ASSERT_EQ(buffer->play(false), MixOk);
    EXPECT_EQ(buffer->status(), MixerStatus::Playing);
    rig.pullUntil(4096);
    EXPECT_EQ(buffer->status(), MixerStatus::Playing);
    // The position counts 2 bytes per 16-bit mono frame for each frame output since the sound
    // started at one latency.
    EXPECT_EQ(playPosition(*buffer), 2u * (4096 - rig.mixer.latencyFrames()));
    rig.pullUntil(8192);
    EXPECT_EQ(buffer->status(), 0u);
    // Once a one-shot has played to its end, its status clears and its position goes back to 0.
    EXPECT_EQ(playPosition(*buffer), 0u);
    EXPECT_EQ(rig.onset(), rig.mixer.latencyFrames());
    EXPECT_EQ(rig.soundingRun(rig.mixer.latencyFrames()), 3000u);
    EXPECT_EQ(rig.onset(rig.mixer.latencyFrames() + 3000), -1);
}

TEST(MixerPlayback, StopKeepsThePositionAndPlayResumesThere)
{
    MixerRig rig;
    std::vector<int16_t> ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i + 1);
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(ramp));
    buffer->play(false);
    rig.pullUntil(3072);
    // After a pull the clock shows the pull's first frame (2048 here), so the clock is moved to
    // 3072 to stamp the stop at the end of the output so far.
    rig.at(3072);
    ASSERT_EQ(buffer->stop(), MixOk);
    EXPECT_EQ(buffer->status(), 0u);
    rig.pullUntil(8192);
    // Stamped at frame 3072, heard at 3072 + latency: the last sample played
    // is sample 3072 of the ramp.
    const uint64_t stoppedAt = 3072 + rig.mixer.latencyFrames();
    EXPECT_EQ(rig.left(stoppedAt - 1), 3072);
    EXPECT_EQ(rig.left(stoppedAt), 0);
    // 3072 frames were heard before the stop, which is 6144 bytes.
    EXPECT_EQ(playPosition(*buffer), 2u * 3072);

    rig.at(8192);
    ASSERT_EQ(buffer->play(false), MixOk);
    rig.pullUntil(12288);
    EXPECT_EQ(rig.onset(stoppedAt), int64_t(8192 + rig.mixer.latencyFrames()));
    // Resuming continues with the next ramp sample, 3073, one latency after the stamp.
    EXPECT_EQ(rig.left(8192 + rig.mixer.latencyFrames()), 3073);
}

TEST(MixerPlayback, SettingThePositionWhilePlayingJumpsAtTheStampedMoment)
{
    MixerRig rig;
    std::vector<int16_t> ramp(30000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i + 1);
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(ramp));
    buffer->play(false);
    rig.pullUntil(3072);
    rig.at(2500);
    // The odd byte offset 40001 is expected to round down to the frame boundary, 40000 bytes.
    ASSERT_EQ(buffer->setCurrentPosition(2 * 20000 + 1), MixOk);
    // Reported at once, rounded down to a whole frame.
    EXPECT_EQ(playPosition(*buffer), 2u * 20000);
    rig.pullUntil(8192);
    const uint64_t jump = 2500 + rig.mixer.latencyFrames();
    // Before the jump, frame jump - 1 plays ramp index 2499, whose value is 2500.
    EXPECT_EQ(rig.left(jump - 1), int16_t(jump - 1 - rig.mixer.latencyFrames() + 1));
    EXPECT_EQ(rig.left(jump), 20001);
    // After the jump, the cursor has moved past 20000 by the frames output since the jump took
    // effect.
    EXPECT_EQ(playPosition(*buffer), 2u * (20000 + 8192 - jump));
}

TEST(MixerPlayback, ALoopingRingWrapsAndItsCursorAdvances)
{
    MixerRig rig;
    const uint32_t ring = 3000;
    std::vector<int16_t> ramp(ring);
    for (uint32_t i = 0; i < ring; ++i)
        ramp[i] = static_cast<int16_t>(i + 1);
    auto buffer = makeBuffer(rig.mixer, PcmFormat::make(44100, 16, 1), samples16(ramp));
    ASSERT_EQ(buffer->play(true), MixOk);
    uint64_t travelled = 0;
    uint32_t previous = playPosition(*buffer);
    for (int pull = 0; pull < 40; ++pull) {
        // 517 does not divide 3000, so the wraps fall at varying points inside a pull.
        rig.pull(517);
        EXPECT_EQ(buffer->status(), MixerStatus::Playing | MixerStatus::Looping);
        const uint32_t now = playPosition(*buffer);
        ASSERT_LT(now, 2 * ring);
        // Adding the ring size before the modulo keeps the step forward and positive when the
        // cursor wraps past the end.
        travelled += (now + 2 * ring - previous) % (2 * ring);
        previous = now;
    }
    // Over all pulls, the cursor's total travel equals the bytes of every frame output after the
    // latency.
    EXPECT_EQ(travelled, 2u * (rig.frames() - rig.mixer.latencyFrames()));
    const uint64_t first = rig.mixer.latencyFrames();
    for (uint64_t f = first; f < rig.frames(); ++f)
        ASSERT_EQ(rig.left(f), int16_t((f - first) % ring + 1)) << f;
}

// The way a streaming player keeps a ring fed: after every pull it writes
// the next stretch of its sound into the part the play cursor has left.
TEST(MixerPlayback, WritingBehindThePlayCursorKeepsARingGapless)
{
    MixerRig rig;
    const uint32_t ring = 4096;
    // The byte size is 2 x ring, so the ring holds 4096 16-bit mono frames.
    auto buffer = rig.mixer.createBuffer(PcmFormat::make(44100, 16, 1), 2 * ring,
                                         MixerFlags::ControlAll | MixerFlags::PrecisePlayCursor);
    int16_t next = 1;
    uint32_t writeOffset = 0;
    // A lock that runs past the end of the ring comes back as two regions, and the second one
    // starts at offset 0.
    auto fill = [&](uint32_t bytes) {
        void* region[2] = {nullptr, nullptr};
        uint32_t size[2] = {0, 0};
        ASSERT_EQ(buffer->lock(writeOffset, bytes, &region[0], &size[0], &region[1], &size[1]), MixOk);
        for (int r = 0; r < 2; ++r)
            for (uint32_t i = 0; i < size[r] / 2; ++i) {
                static_cast<int16_t*>(region[r])[i] = next;
                // The values cycle 1..30000, which matches the pattern checked at the end of the
                // test.
                next = static_cast<int16_t>(next % 30000 + 1);
            }
        ASSERT_EQ(buffer->unlock(region[0], size[0], region[1], size[1]), MixOk);
        writeOffset = (writeOffset + bytes) % (2 * ring);
    };
    fill(2 * ring);
    ASSERT_EQ(buffer->play(true), MixOk);
    for (int pull = 0; pull < 30; ++pull) {
        rig.pull(1024);
        const uint32_t play = playPosition(*buffer);
        // Counts the bytes between where writing stopped and the play cursor, modulo the ring
        // size. When the result is 0 the writer has caught up and nothing is written.
        const uint32_t free = (play + 2 * ring - writeOffset) % (2 * ring);
        if (free > 0)
            fill(free);
    }
    const uint64_t first = rig.mixer.latencyFrames();
    // More than five rings' worth of frames are checked, so many wraps of both cursors are
    // covered.
    ASSERT_GT(rig.frames() - first, 5u * ring);
    for (uint64_t f = first; f < rig.frames(); ++f)
        ASSERT_EQ(rig.left(f), int16_t((f - first) % 30000 + 1)) << f;
}

TEST(MixerPlayback, AReleasedBufferFallsSilentWhilePlaying)
{
    MixerRig rig;
    auto buffer = makeConstant(rig.mixer, 50000, 3000);
    buffer->play(true);
    rig.pullUntil(2048);
    rig.at(2048);
    // Dropping the last shared_ptr while the buffer plays, stamped at 2048, is expected to silence
    // it from 2048 + latency on.
    buffer.reset();
    rig.pullUntil(8192);
    EXPECT_EQ(rig.left(2048 + rig.mixer.latencyFrames() - 1), 3000);
    EXPECT_EQ(rig.onset(2048 + rig.mixer.latencyFrames()), -1);
}

// A buffer's bytes may be rewritten unheard only once the output has
// stopped reading them: a stop is heard one latency after the call, and
// until then the buffer is not quiet.
TEST(MixerPlayback, ABufferIsQuietOnlyOnceItsStopIsHeard)
{
    MixerRig rig;
    auto ring = makeConstant(rig.mixer, 20000, 3000);
    auto shot = makeConstant(rig.mixer, 300, 3000);
    EXPECT_TRUE(ring->quiet()) << "never played";
    // The rig is pulled once so that the play calls can be stamped at 1024 rather than at the
    // rig's starting moment.
    rig.pull(1024);
    rig.at(1024);
    ring->play(true);
    shot->play(false);
    EXPECT_FALSE(ring->quiet()) << "playing";
    rig.pullUntil(4096);
    rig.at(4096);
    ring->stop();
    EXPECT_FALSE(ring->quiet()) << "stopped, but heard for one more latency";
    // Pulls past the moment the stop is heard, plus one more chunk.
    rig.pullUntil(4096 + rig.mixer.latencyFrames() + 1024);
    EXPECT_TRUE(ring->quiet()) << "its stop has been heard";
    EXPECT_TRUE(shot->quiet()) << "a one-shot that played to its end";
}

// The start of a sound hit at each stamp, found in the output.
std::vector<int64_t> onsets(const MixerRig& rig, uint64_t gap)
{
    std::vector<int64_t> found;
    int64_t at = rig.onset();
    // After each onset, the search skips `gap` frames so the same sound is not found twice. This
    // relies on each sound being shorter than the gap.
    while (at >= 0) {
        found.push_back(at);
        at = rig.onset(static_cast<uint64_t>(at) + gap);
    }
    return found;
}

TEST(MixerTiming, HitsStampedATickApartLandThatFarApart)
{
    MixerRig rig;
    auto hit = makeConstant(rig.mixer, 200, 12000);
    // At 44100 Hz, 120 ms is 5292 frames, which is the spacing expected between onsets.
    const double tickFrames = 0.120 * SoundMixer::kOutputRate; // 120 ms
    const double firstStamp = 1000.0;
    int played = 0;
    while (rig.frames() < 12 * tickFrames) {
        const double stamp = firstStamp + played * tickFrames;
        // A hit is played only once its stamp lies within the frames already pulled, so the clock
        // is set back to the stamp, between two pulls.
        if (stamp <= rig.frames()) {
            // Between two pulls, the clock shows the moment of the call.
            rig.at(stamp);
            // Stopping and rewinding makes each hit restart from sample 0, even while the previous
            // hit is still sounding.
            hit->stop();
            hit->setCurrentPosition(0);
            ASSERT_EQ(hit->play(false), MixOk);
            ++played;
        }
        rig.pull(1024);
    }
    const auto found = onsets(rig, 1000);
    ASSERT_GE(found.size(), 10u);
    EXPECT_EQ(found[0], 1000 + int64_t(rig.mixer.latencyFrames()));
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_EQ(found[i] - found[i - 1], 5292) << "hit " << i;
}

TEST(MixerTiming, TheLatencyDoesNotDependOnThePullSize)
{
    // The 0.3-frame fraction is expected to drop, putting the onset at 4410 + latency for every
    // pull size.
    const double stampFrame = 4410.0 + 0.3; // 100 ms and a bit
    for (const size_t pull : {1024u, 517u, 64u}) {
        MixerRig rig;
        auto hit = makeConstant(rig.mixer, 300, 9000);
        bool played = false;
        while (rig.frames() < 8000) {
            if (!played && stampFrame <= rig.frames()) {
                rig.at(stampFrame);
                hit->play(false);
                played = true;
            }
            rig.pull(pull);
        }
        EXPECT_EQ(rig.onset(), 4410 + int64_t(rig.mixer.latencyFrames())) << "pulls of " << pull;
        EXPECT_EQ(rig.soundingRun(static_cast<uint64_t>(rig.onset())), 300u) << "pulls of " << pull;
    }
}

TEST(MixerTiming, ACallStampedLongBeforeAPullIsHeardAtItsStartNotLost)
{
    ManualClock clock;
    SoundMixer mixer(clock.function());
    auto hit = makeConstant(mixer, 100, 5000);
    hit->play(false);
    // The first pull comes half a second after the call.
    clock.advance(std::chrono::milliseconds(500));
    std::vector<int16_t> out(2 * 1024);
    mixer.render(out.data(), 1024);
    // Instead of being dropped, the late hit starts at frame 0 of the first render and lasts its
    // 100 frames (indices 0..99).
    EXPECT_EQ(out[0], 5000);
    EXPECT_EQ(out[2 * 99], 5000);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(mixer.lateStarts(), 1u) << "counted as a start that came too late";
}

TEST(MixerTiming, WithTheClockStandingStillACallIsHeardOneLatencyIntoTheNextPull)
{
    ManualClock clock;
    SoundMixer mixer(clock.function());
    std::vector<int16_t> out(2 * 4096);
    // The clock never moves, so both renders are stamped at the same moment as the play call.
    mixer.render(out.data(), 1000);
    auto hit = makeConstant(mixer, 100, 5000);
    hit->play(false);
    mixer.render(out.data(), 4096);
    int64_t onset = -1;
    for (size_t f = 0; f < 4096 && onset < 0; ++f)
        if (out[2 * f] != 0)
            onset = static_cast<int64_t>(f);
    EXPECT_EQ(onset, int64_t(mixer.latencyFrames()));
    // The total counts both renders: 1000 + 4096 = 5096.
    EXPECT_EQ(mixer.framesRendered(), 5096u);
}

} // namespace
} // namespace dt::test
