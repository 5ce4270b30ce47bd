/*
 * Checks how mixer buffers move through time: one-shot and looping playback, stop and resume,
 * jumps, a ring fed behind its play cursor, release while sounding, and when a buffer counts as
 * quiet. playPosition reads cursors in bytes, two per 16-bit mono frame, while the rig's output is
 * indexed in frames. Between pulls, rig.at sets the clock to a frame's moment, so a call is
 * stamped there and heard one mixer.latencyFrames() later. The MixerTiming cases check that rule
 * for repeated hits, pull sizes, a late first pull and a clock that stands still.
 */
#include "MixerRig.h"

namespace dt::test {
namespace {

uint32_t playPosition(MixerBuffer& buffer)
{
    // Both cursors come back in bytes and are expected to be equal; EXPECT records a failing call
    // without ending the case.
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
    // Playback is first heard one latency in, so after 4096 output frames the buffer has fed 4096
    // minus the latency frames; at two bytes a frame, that is the byte position checked.
    rig.pullUntil(4096);
    EXPECT_EQ(buffer->status(), MixerStatus::Playing);
    EXPECT_EQ(playPosition(*buffer), 2u * (4096 - rig.mixer.latencyFrames()));
    rig.pullUntil(8192);
    // By frame 8192 the 3000 frames are done: status drops to 0 and the cursor returns to 0, ready
    // to start over.
    EXPECT_EQ(buffer->status(), 0u);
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
    // The stop is stamped at frame 3072, so the cutoff lands at a known output frame.
    rig.at(3072);
    ASSERT_EQ(buffer->stop(), MixOk);
    EXPECT_EQ(buffer->status(), 0u);
    rig.pullUntil(8192);
    // Stamped at frame 3072, heard at 3072 + latency: the last sample played
    // is sample 3072 of the ramp.
    const uint64_t stoppedAt = 3072 + rig.mixer.latencyFrames();
    EXPECT_EQ(rig.left(stoppedAt - 1), 3072);
    EXPECT_EQ(rig.left(stoppedAt), 0);
    // While stopped, the cursor holds the 3072 frames played, counted in bytes.
    EXPECT_EQ(playPosition(*buffer), 2u * 3072);

    rig.at(8192);
    ASSERT_EQ(buffer->play(false), MixOk);
    rig.pullUntil(12288);
    EXPECT_EQ(rig.onset(stoppedAt), int64_t(8192 + rig.mixer.latencyFrames()));
    // Resumed at 8192, the first frame heard is ramp sample 3073, the one after the last played.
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
    // Jumps to source frame 20000; the extra byte is dropped because a position falls on a whole
    // frame.
    ASSERT_EQ(buffer->setCurrentPosition(2 * 20000 + 1), MixOk);
    // Reported at once, rounded down to a whole frame.
    EXPECT_EQ(playPosition(*buffer), 2u * 20000);
    rig.pullUntil(8192);
    const uint64_t jump = 2500 + rig.mixer.latencyFrames();
    // Just before the jump the ramp runs on from its start, so output frame f holds f - latency +
    // 1.
    EXPECT_EQ(rig.left(jump - 1), int16_t(jump - 1 - rig.mixer.latencyFrames() + 1));
    EXPECT_EQ(rig.left(jump), 20001);
    // From the jump to frame 8192 the buffer advances 8192 - jump frames beyond 20000.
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
        // 517 does not divide 3000, so wraps fall at varied points inside a pull. Being less than
        // the ring, each step of the cursor is under one lap, so the modular difference below
        // counts it fully.
        rig.pull(517);
        EXPECT_EQ(buffer->status(), MixerStatus::Playing | MixerStatus::Looping);
        const uint32_t now = playPosition(*buffer);
        ASSERT_LT(now, 2 * ring);
        // Adding 2 × ring before the modulo keeps the step positive across a wrap: from 5800 to
        // 200 bytes it is (200 + 6000 - 5800) % 6000 = 400.
        travelled += (now + 2 * ring - previous) % (2 * ring);
        previous = now;
    }
    // Bytes travelled equal two per frame rendered after the latency, so no wrap skipped or
    // repeated a frame.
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
    // 2 × ring bytes hold ring = 4096 16-bit frames.
    auto buffer = rig.mixer.createBuffer(PcmFormat::make(44100, 16, 1), 2 * ring,
                                         MixerFlags::ControlAll | MixerFlags::PrecisePlayCursor);
    int16_t next = 1;
    uint32_t writeOffset = 0;
    auto fill = [&](uint32_t bytes) {
        void* region[2] = {nullptr, nullptr};
        uint32_t size[2] = {0, 0};
        // A span that crosses the end of the buffer can come back as two regions, tail then head,
        // so both are filled with the running counter.
        ASSERT_EQ(buffer->lock(writeOffset, bytes, &region[0], &size[0], &region[1], &size[1]), MixOk);
        for (int r = 0; r < 2; ++r)
            for (uint32_t i = 0; i < size[r] / 2; ++i) {
                static_cast<int16_t*>(region[r])[i] = next;
                // The counter runs 1 to 30000 and then wraps to 1, so output frame f must read (f
                // - first) % 30000 + 1 if nothing is dropped or repeated.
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
        // The bytes from the write offset up to the play cursor have been played and may be
        // refilled; zero means the cursor has not moved since the last fill.
        const uint32_t free = (play + 2 * ring - writeOffset) % (2 * ring);
        if (free > 0)
            fill(free);
    }
    const uint64_t first = rig.mixer.latencyFrames();
    // More than five laps of the ring must have been heard, so the refills wrapped several times.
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
    // The handle is released mid-loop with the release stamped at 2048; the loop must fall silent
    // one latency later instead of going on.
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
    // A long looping ring and a short one-shot: the ring becomes quiet only through stop, the shot
    // by running out.
    auto ring = makeConstant(rig.mixer, 20000, 3000);
    auto shot = makeConstant(rig.mixer, 300, 3000);
    EXPECT_TRUE(ring->quiet()) << "never played";
    rig.pull(1024);
    rig.at(1024);
    ring->play(true);
    shot->play(false);
    EXPECT_FALSE(ring->quiet()) << "playing";
    rig.pullUntil(4096);
    rig.at(4096);
    ring->stop();
    EXPECT_FALSE(ring->quiet()) << "stopped, but heard for one more latency";
    // Pulls one latency plus a further 1024 frames past the stop, so the stop has been heard.
    rig.pullUntil(4096 + rig.mixer.latencyFrames() + 1024);
    EXPECT_TRUE(ring->quiet()) << "its stop has been heard";
    EXPECT_TRUE(shot->quiet()) << "a one-shot that played to its end";
}

// The start of a sound hit at each stamp, found in the output.
std::vector<int64_t> onsets(const MixerRig& rig, uint64_t gap)
{
    // Each search starts gap frames after the last onset, past the end of the hit that began
    // there, so each hit is counted once; -1 from rig.onset ends the list.
    std::vector<int64_t> found;
    int64_t at = rig.onset();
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
    // 0.120 s at the output rate is 5292 frames, the spacing every pair of onsets must show.
    const double tickFrames = 0.120 * SoundMixer::kOutputRate; // 120 ms
    const double firstStamp = 1000.0;
    int played = 0;
    while (rig.frames() < 12 * tickFrames) {
        const double stamp = firstStamp + played * tickFrames;
        // A stamp is played only once the output has passed it, so rig.at sets the clock to a
        // moment already rendered.
        if (stamp <= rig.frames()) {
            // Between two pulls, the clock shows the moment of the call.
            rig.at(stamp);
            // Stopping and rewinding before each play restarts the same buffer from its first
            // frame.
            hit->stop();
            hit->setCurrentPosition(0);
            ASSERT_EQ(hit->play(false), MixOk);
            ++played;
        }
        rig.pull(1024);
    }
    const auto found = onsets(rig, 1000);
    // Stamps fall at 1000 + k × 5292 for k from 0 to 11 inside the run; at least ten onsets must
    // be found.
    ASSERT_GE(found.size(), 10u);
    EXPECT_EQ(found[0], 1000 + int64_t(rig.mixer.latencyFrames()));
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_EQ(found[i] - found[i - 1], 5292) << "hit " << i;
}

TEST(MixerTiming, TheLatencyDoesNotDependOnThePullSize)
{
    // The 0.3 frame beyond 4410 must not shift the onset, which is expected at frame 4410 plus the
    // latency for every pull size.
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
    // Played before any pull, then the clock moves 500 ms on, so the call's moment lies before the
    // first rendered frame.
    hit->play(false);
    // The first pull comes half a second after the call.
    clock.advance(std::chrono::milliseconds(500));
    std::vector<int16_t> out(2 * 1024);
    mixer.render(out.data(), 1024);
    // The whole 100-frame hit starts at output frame 0 instead of being dropped; out is
    // interleaved, so frame f is at index 2f.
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
    // The first 1000 frames are rendered without the clock advancing, so the call has no moment
    // later than that pull.
    mixer.render(out.data(), 1000);
    auto hit = makeConstant(mixer, 100, 5000);
    hit->play(false);
    mixer.render(out.data(), 4096);
    int64_t onset = -1;
    for (size_t f = 0; f < 4096 && onset < 0; ++f)
        if (out[2 * f] != 0)
            onset = static_cast<int64_t>(f);
    // The hit starts one latency into the 4096-frame pull, and framesRendered counts both pulls:
    // 1000 + 4096.
    EXPECT_EQ(onset, int64_t(mixer.latencyFrames()));
    EXPECT_EQ(mixer.framesRendered(), 5096u);
}

} // namespace
} // namespace dt::test
