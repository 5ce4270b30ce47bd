/*
 * Drives TAudioStream and TAudioFileStream against an offline sound output whose frames the test
 * pulls itself, then reads each heard frame back to check ring sizes, position rules, one-shot
 * endings, loops, restarts, settings, device loss and error reporting. Most tests turn AutoUpdate
 * off and call paced, which pulls one 50 ms period and then runs Update, so every refill happens
 * at a known output frame; the rest let the refill worker run and wait for it. In ramp waves each
 * frame's left sample is its index mod 32767 plus one, so a frame heard out of place shows up as a
 * wrong value.
 */
#include "Expect.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include "common/Errors.h"
#include "common/Stream.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"
#include "sound/mixer/Mixer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace dt {
namespace {

using test::OfflineSound;
using test::OwnerWindow;

// One pacing period of output at the default BufferLength.
constexpr size_t PeriodFrames = 2205;

// A RIFF image in memory, opened for reading.
struct MemoryWave {
    // bytes is declared before wave because wave reads from it; the order of construction depends
    // on this.
    MemoryStream bytes;
    TWaveStream wave{bytes};

    // Opens the wave for reading at once, so a player can take it straight away.
    explicit MemoryWave(const std::vector<uint8_t>& image) : bytes(image) { wave.Open(false); }
    explicit MemoryWave(const TWave& image) : MemoryWave(test::wavBytes(image)) { }
};

// Long enough for the refill worker's turn on a loaded machine.
constexpr int kPatienceMs = 10000;

struct AudioStreamTest : ::testing::Test {
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device{&owner.form};

    // Each test starts with the device open; tests that close it reopen it themselves.
    AudioStreamTest() { device.Initialize(); }

    // Starts the player so that it is heard from the returned frame on.
    uint64_t playNow(TAudioStream& player)
    {
        sound.now();
        // A sound started now is heard one output latency after the current frame, so the returned
        // frame is where its first sample should appear.
        const uint64_t heard = sound.frames() + sound.latency();
        player.Play();
        return heard;
    }

    // Lets the output play on, about as fast as a device would (the wait
    // looks every 10 ms), until the refill worker has stopped the player.
    bool playsUntilStopped(TAudioStream& player)
    {
        return QTest::qWaitFor(
            [&] {
                if (!player.Playing())
                    return true;
                // 441 frames is 10 ms at 44100 Hz, the same time as the wait's 10 ms step.
                sound.pull(441);
                return false;
            },
            kPatienceMs);
    }

    // What the refill worker does, one period at a time.
    void paced(TAudioStream& player, int periods)
    {
        for (int i = 0; i < periods; ++i) {
            // 2205 frames is 50 ms at 44100 Hz; pulling first and then updating is the order in
            // which the refill worker sees a period go by.
            sound.pull(PeriodFrames);
            player.Update();
        }
    }
};

TEST_F(AudioStreamTest, TheRingHoldsBufferLengthOfSound)
{
    struct Case {
        uint32_t rate;
        uint16_t bits;
        uint16_t channels;
        int32_t bufferLength;
        int32_t ringBytes;
    };
    const Case cases[] = {
        {44100, 16, 2, 1000, 176400},
        {22050, 8, 1, 1000, 22050},
        {44100, 16, 2, 333, 58740}, // whole frames only
        {8000, 16, 1, 10, 160},
    };
    // Worked example for 333 ms: 44100 × 0.333 = 14685.3 frames; the fraction is dropped, and
    // 14685 frames × 4 bytes = 58740.
    for (const Case& c : cases) {
        TWave wave;
        wave.SetPCM(c.rate, c.bits, c.channels, std::vector<uint8_t>(400, 0));
        MemoryWave image(wave);
        TAudioStream player(device);
        player.BufferLength = c.bufferLength;
        player.SetWaveStream(&image.wave);
        EXPECT_EQ(player.BufferSize(), c.ringBytes) << c.rate << "/" << c.bits << "/" << c.bufferLength;
        ASSERT_NE(player.Buffer(), nullptr);
        EXPECT_EQ(player.Buffer()->Flags(), DSBCaps::ControlAll | DSBCaps::PrecisePlayCursor);
    }

    // With BufferLength 0 no ring is made, and Play then fails with a buffer error instead of
    // starting.
    MemoryWave image(test::rampWave(100));
    TAudioStream noRing(device);
    noRing.BufferLength = 0;
    noRing.SetWaveStream(&image.wave);
    EXPECT_EQ(noRing.Buffer(), nullptr);
    EXPECT_THROW(noRing.Play(), EDirectSoundBufferError);
    EXPECT_FALSE(noRing.Playing());
}

TEST_F(AudioStreamTest, PositionStaysInsideTheDataOnWholeFrames)
{
    TWave wave;
    wave.SetPCM(44100, 16, 2, std::vector<uint8_t>(1000, 0));
    MemoryWave image(wave);
    TAudioStream player(device);
    player.SetWaveStream(&image.wave);
    ASSERT_EQ(player.Size(), 1000);
    // Size 1000 with 4-byte frames: anything past the data clamps to 996, the last whole frame,
    // odd values round down to a frame (7 to 4), and negatives clamp to 0.
    const std::pair<int32_t, int32_t> cases[] = {{5000, 996}, {999, 996}, {996, 996}, {7, 4}, {-3, 0}};
    for (auto [asked, stored] : cases) {
        player.SetPosition(asked);
        EXPECT_EQ(player.Position(), stored) << asked;
    }

    // A wave with an empty data chunk keeps Position at 0, and Play returns without playing.
    MemoryWave empty(test::rawWav(1, 2, 44100, 4, 16, {}));
    TAudioStream silent(device);
    silent.SetWaveStream(&empty.wave);
    EXPECT_EQ(silent.Size(), 0);
    silent.SetPosition(100);
    EXPECT_EQ(silent.Position(), 0);
    EXPECT_NO_THROW(silent.Play());
    EXPECT_FALSE(silent.Playing());
}

TEST_F(AudioStreamTest, WithoutAStreamThereIsNothingToPlay)
{
    TAudioStream player(device);
    // The unary plus turns each captureless lambda into a plain function pointer, so all three
    // share one type in the list.
    for (auto action : {+[](TAudioStream& p) { p.Play(); }, +[](TAudioStream& p) { p.SetPosition(0); },
                        +[](TAudioStream& p) { p.Format(); }})
        test::expectError<EAudioStreamError>([&] { action(player); }, "WaveStream not set");
    // Size, Stop, SetVolume and Playing do not throw without a stream; the volume set is not kept.
    EXPECT_EQ(player.Size(), 0);
    EXPECT_NO_THROW(player.Stop());
    player.SetVolume(-100);
    EXPECT_EQ(player.Volume(), 0);
    EXPECT_FALSE(player.Playing());
}

TEST_F(AudioStreamTest, AOneShotStopsAtTheFirstUpdateAfterItsLastFrame)
{
    // Longer than the one-second ring, so it is refilled on the way.
    constexpr int Frames = 100000;
    MemoryWave image(test::rampWave(Frames));
    TAudioStream player(device);
    // AutoUpdate off leaves refills to paced, so the frame at which the player stops can be pinned
    // to one Update.
    player.AutoUpdate = false;
    player.SetWaveStream(&image.wave);
    const uint64_t heard = playNow(player);

    uint64_t before = 0;
    uint64_t stoppedAt = 0;
    // About 46 periods of 2205 frames cover 100000 frames; the cap of 200 only stops the loop if
    // the player never stops.
    for (int update = 0; update < 200 && player.Playing(); ++update) {
        before = sound.frames();
        paced(player, 1);
        if (!player.Playing())
            stoppedAt = sound.frames();
    }
    ASSERT_FALSE(player.Playing());
    // end is the first frame after the sample, so the last update while playing came before it and
    // the stop came at or after it.
    const uint64_t end = heard + Frames;
    EXPECT_LT(before, end) << "still playing at the update before the end";
    EXPECT_GE(stoppedAt, end) << "not stopped before its last frame had played";
    EXPECT_EQ(player.Position(), player.Size());
    EXPECT_GE(player.PlayedSize(), player.Size());

    // Pulls 8192 frames past the stop to show that nothing more sounds after the sample's end.
    sound.pullUntil(stoppedAt + 8192);
    EXPECT_EQ(sound.onset(), static_cast<int64_t>(heard));
    int wrong = 0;
    for (int k = 0; k < Frames; ++k)
        wrong += sound.left(heard + k) != k % 32767 + 1;
    EXPECT_EQ(wrong, 0) << "every frame played once, in order";
    EXPECT_EQ(sound.onset(end), -1) << "nothing after the end";
}

TEST_F(AudioStreamTest, ALoopWrapsWithoutAGapAndNeverStops)
{
    constexpr int Frames = 3001;
    MemoryWave image(test::rampWave(Frames));
    TAudioStream player(device);
    player.AutoUpdate = false;
    // With looping on, the file's 3001 frames repeat; 60 periods are 132300 frames, about 44
    // passes.
    player.SetLooped(true);
    player.SetWaveStream(&image.wave);
    const uint64_t heard = playNow(player);
    paced(player, 60);
    EXPECT_TRUE(player.Playing());

    int wrong = 0;
    for (uint64_t f = heard; f < sound.frames(); ++f)
        wrong += sound.left(f) != static_cast<int>((f - heard) % Frames) + 1;
    EXPECT_EQ(wrong, 0);
    // 132300 frames exceed two one-second rings of 44100, so the wrap of the ring is checked as
    // well as the wrap of the file.
    EXPECT_GT(sound.frames() - heard, 2u * 44100) << "the ring itself wrapped twice";
    EXPECT_LT(player.Position(), player.Size());
}

TEST_F(AudioStreamTest, StopThenPlayResumesWhereItStopped)
{
    MemoryWave image(test::rampWave(60000));
    TAudioStream player(device);
    player.AutoUpdate = false;
    player.SetWaveStream(&image.wave);
    const uint64_t heard = playNow(player);
    paced(player, 4);
    sound.now();
    // stopHeard is the first frame that should be silent after the Stop.
    const uint64_t stopHeard = sound.frames() + sound.latency();
    player.Stop();
    EXPECT_FALSE(player.Playing());
    const int32_t stoppedAt = player.Position();
    // The ramp has two bytes per frame (rampWave(500) has Size 1000 below), so Position in bytes
    // is twice the frames played since heard.
    EXPECT_EQ(stoppedAt, 2 * int32_t(sound.frames() - heard)) << "Position follows the play cursor";

    sound.pull(4096);
    EXPECT_EQ(sound.onset(stopHeard), -1);
    const uint64_t resumed = playNow(player);
    EXPECT_EQ(player.Position(), stoppedAt);
    sound.pull(4096);
    // Resuming starts at the frame after the stop point: byte position stoppedAt is frame
    // stoppedAt / 2, whose value is that plus one.
    EXPECT_EQ(sound.left(resumed), stoppedAt / 2 + 1);
    EXPECT_EQ(sound.left(resumed + 100), stoppedAt / 2 + 101);

    // Position 0 while playing starts over, as a slot restart does.
    paced(player, 2);
    sound.now();
    const uint64_t again = sound.frames() + sound.latency();
    // SetPosition(0) while playing is heard at the next latency mark as the sample's first frame,
    // value 1.
    player.SetPosition(0);
    sound.pull(4096);
    EXPECT_EQ(sound.left(again), 1);
}

// A long sample hit again once it has played past its one-second ring: the
// restart is heard one latency after the call (or after the tick it was
// stamped with), the old voice plays on up to that frame from where it was,
// and from it on the sample's start plays.  No frame may come from anywhere
// else, however the ring is rewritten behind the scenes.  The same when the
// player was stopped a moment before, as a Stop button then a play does.
TEST_F(AudioStreamTest, ARestartPastTheRingNeverSoundsBytesFromTheWrongPosition)
{
    // Each case restarts a 150000-frame ramp after its ring has wrapped, in a different way.
    const struct {
        const char* name;
        int stampedBackMs;
        bool stopFirst;
    } cases[] = {
        {"restart at once", 0, false},
        {"restart stamped with a tick 5 ms back", 5, false},
        {"stop, then play again", 0, true},
    };
    for (const auto& c : cases) {
        constexpr int Frames = 150000;
        MemoryWave image(test::rampWave(Frames));
        TAudioStream player(device);
        player.AutoUpdate = false;
        player.SetWaveStream(&image.wave);
        const uint64_t heard = playNow(player);
        paced(player, 30); // 66150 frames: the ring has wrapped
        sound.now();
        const uint64_t call = sound.frames();
        // With no stamp, the old voice ends and the restart begins on the same frame, one latency
        // after the call.
        uint64_t oldUntil = call + sound.latency();
        uint64_t restart = oldUntil;
        if (c.stopFirst) {
            player.Stop();
            // Between Stop and the new Play, 256 frames pass, and those frames must be silent.
            sound.pull(256);
            sound.now();
            restart = sound.frames() + sound.latency();
            player.SetPosition(0);
            player.Play();
        } else {
            // Five ms back is 5 × 44100 / 1000 = 220 frames before the call; both the end of the
            // old voice and the restart move to that frame plus latency.
            const uint64_t stampFrame = call - static_cast<uint64_t>(c.stampedBackMs) * 44100 / 1000;
            oldUntil = restart = stampFrame + sound.latency();
            // StampScope makes the restart count from the stamped time instead of from now, while
            // it is in scope.
            const StampScope stamp(sound.timeOfFrame(static_cast<double>(stampFrame)));
            player.SetPosition(0);
            player.Play();
        }
        paced(player, 10);

        int wrong = 0;
        uint64_t firstWrong = 0;
        for (uint64_t f = call; f < sound.frames(); ++f) {
            int expected = 0;
            // Frames from oldUntil up to restart are expected to be silent (0); there are some
            // only in the stop case.
            if (f < oldUntil)
                expected = static_cast<int>((f - heard) % 32767) + 1;
            else if (f >= restart)
                expected = static_cast<int>((f - restart) % 32767) + 1;
            // The post-increment compares before counting, so only the first mismatch is recorded.
            if (sound.left(f) != expected && wrong++ == 0)
                firstWrong = f;
        }
        EXPECT_EQ(wrong, 0) << c.name << ": first wrong frame " << firstWrong << ", the restart is heard from "
                            << restart;
    }
}

TEST_F(AudioStreamTest, SettingsGoToTheRing)
{
    TWave wave;
    std::vector<int16_t> level(30000, 8000);
    // A mono 16-bit wave of 30000 samples at a constant level of 8000.
    wave.SetPCM(22050, 16, 1, test::samples16(level));
    MemoryWave image(wave);
    TAudioStream player(device);
    player.AutoUpdate = false;
    player.SetWaveStream(&image.wave);
    // The player takes the file's rate until SetFrequency changes it.
    EXPECT_EQ(player.Frequency(), 22050) << "the file's own rate";
    EXPECT_EQ(player.FormatInfo().bitsPerSample, 16);

    player.SetVolume(-600);
    player.SetVolume(500);
    EXPECT_EQ(player.Volume(), -600) << "a refused volume leaves the last one";
    player.SetPan(-10000);
    player.SetFrequency(44100);
    EXPECT_EQ(player.Frequency(), 44100);
    const uint64_t heard = playNow(player);
    paced(player, 2);
    // Pan -10000 puts everything on the left; the test expects volume -600 to bring the level of
    // 8000 down to about 4000.
    EXPECT_NEAR(sound.left(heard + 10), 4000, 80);
    EXPECT_NEAR(sound.right(heard + 10), 0, 1);
}

TEST_F(AudioStreamTest, RecreatingTheRingKeepsEverythingButTheFlags)
{
    MemoryWave image(test::rampWave(60000));
    TAudioStream player(device);
    player.AutoUpdate = false;
    player.SetWaveStream(&image.wave);
    player.SetVolume(-1000);
    player.SetPan(300);
    player.SetFrequency(30000);
    player.SetPosition(4000);
    playNow(player);

    // Changing the device options does not touch the existing ring; only RecreateBuffer makes a
    // new one with the new flags.
    device.SetOptions(soStickyFocus);
    player.RecreateBuffer();
    EXPECT_EQ(player.Buffer()->Flags() & DSBCaps::StickyFocus, DSBCaps::StickyFocus);
    EXPECT_TRUE(player.Playing());
    // No output was pulled since playNow, so the position is still the 4000 set before.
    EXPECT_EQ(player.Position(), 4000);
    EXPECT_EQ(player.Volume(), -1000);
    EXPECT_EQ(player.Pan(), 300);
    EXPECT_EQ(player.Frequency(), 30000);
}

TEST_F(AudioStreamTest, APlayerFollowsItsDevice)
{
    MemoryWave image(test::rampWave(60000));
    TAudioStream player(device);
    player.AutoUpdate = false;
    player.SetWaveStream(&image.wave);
    playNow(player);
    paced(player, 1);

    // Closing the device stops the player and drops its ring, and Play then throws until the
    // device is open again.
    device.Finalize();
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.Buffer(), nullptr);
    EXPECT_THROW(player.Play(), EDirectSoundBufferError);

    device.Initialize();
    // Reopening the device gives the player a ring again without any call on the player.
    ASSERT_NE(player.Buffer(), nullptr);
    const uint64_t heard = playNow(player);
    paced(player, 1);
    EXPECT_GE(sound.onset(heard), static_cast<int64_t>(heard));

    auto own = std::make_unique<TDXSound>(&owner.form);
    own->Initialize();
    TAudioStream orphan(*own);
    orphan.SetWaveStream(&image.wave);
    // The device is destroyed while the player lives; Device must then read null instead of
    // pointing at the freed object.
    own.reset();
    EXPECT_EQ(orphan.Device(), nullptr);
    EXPECT_THROW(orphan.Play(), EDirectSoundBufferError);
    EXPECT_FALSE(orphan.Playing());
}

TEST_F(AudioStreamTest, ALostRingPlaysOnAfterTheRestore)
{
    MemoryWave image(test::rampWave(200000));
    TAudioStream player(device);
    player.AutoUpdate = false;
    player.SetWaveStream(&image.wave);
    int restores = 0;
    device.OnRestore = [&] { ++restores; };
    playNow(player);
    paced(player, 2);

    // The next Updates meet the lost ring; the player must restore it once and keep playing.
    sound.mixer->simulateLossOnce();
    paced(player, 3);
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(player.Playing());
    const uint64_t from = sound.frames();
    paced(player, 3);
    // Every frame since from sounds, so there is no gap after the restore.
    EXPECT_EQ(sound.soundingRun(from), sound.frames() - from) << "sounding again";
}

TEST_F(AudioStreamTest, TheRefillWorkerRefillsAndStopsAOneShot)
{
    MemoryWave image(test::rampWave(20000));
    TAudioStream player(device);
    player.SetWaveStream(&image.wave);
    // 50 ms is the 2205 frames of PeriodFrames at 44100 Hz.
    EXPECT_EQ(player.PacingPeriodMs(), 50);
    const uint64_t heard = playNow(player);
    ASSERT_TRUE(playsUntilStopped(player)) << "still playing";
    EXPECT_EQ(player.Position(), player.Size());
    sound.pull(4096);
    // The file's 20000 frames sound as one unbroken run, with nothing cut off by the automatic
    // stop.
    EXPECT_EQ(sound.soundingRun(heard), 20000u);
}

// Waits without running the event loop, as a GUI thread busy with
// something else would: only other threads can make cond come true.
template <typename Cond> bool waitOffTheEventLoop(Cond cond)
{
    // Sleeps 1 ms between checks and gives up after kPatienceMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A long file keeps sounding while the GUI thread stays away from its event
// loop for three times the ring's length: every frame heard is the file's
// next one, never silence and never the ring come round again.  Started on
// the GUI thread, or restarted from a scheduler's thread after that thread's
// calls have raced the refills for a while.
TEST_F(AudioStreamTest, AFilePlaysOnWhileTheGuiThreadIsBusyForLongerThanTheRing)
{
    // Five seconds of sound, longer than the three rings' worth (132300 frames) that are checked.
    constexpr int Frames = 5 * 44100;
    constexpr uint64_t RingFrames = 44100;
    test::TempFolder folder;
    folder.write("long.wav", test::wavBytes(test::rampWave(Frames)));
    for (const bool fromAnotherThread : {false, true}) {
        const char* const name = fromAnotherThread ? "restarted from another thread" : "played from the GUI thread";
        TAudioFileStream player(device);
        player.SetFileName(folder.file("long.wav"));
        uint64_t heard = 0;
        if (fromAnotherThread) {
            playNow(player);
            std::atomic<bool> done = false;
            // 200 rounds of restarts and settings calls, with a Stop on every seventh (i = 0, 7,
            // 14, …), while this thread keeps pulling output so that they race the refills.
            std::thread scheduler([&] {
                for (int i = 0; i < 200; ++i) {
                    player.SetPosition(0);
                    player.Play();
                    player.SetVolume(0);
                    player.SetPan(0);
                    player.SetFrequency(44100);
                    if (i % 7 == 0)
                        player.Stop();
                }
                done = true;
            });
            while (!done)
                sound.pull(256);
            scheduler.join();
            sound.now();
            heard = sound.frames() + sound.latency();
            // The final restart comes from a new thread, joined before heard frames are checked.
            std::thread([&] {
                player.SetPosition(0);
                player.Play();
            }).join();
        } else {
            heard = playNow(player);
        }
        // The output goes on as a device's would; each pull waits for a
        // refill that has seen it, made by some thread other than this one.
        const uint64_t until = heard + 3 * RingFrames;
        while (sound.frames() < until) {
            sound.pull(PeriodFrames);
            // mixed is the number of frames since heard, less a 1024-frame margin; since the ramp
            // has two bytes per frame, Position must reach 2 × mixed bytes before the next pull.
            const int64_t mixed = static_cast<int64_t>(sound.frames()) - static_cast<int64_t>(heard) - 1024;
            ASSERT_TRUE(waitOffTheEventLoop([&] { return player.Position() >= 2 * mixed; }))
                << name << ": no refill after frame " << sound.frames();
        }
        int wrong = 0;
        uint64_t firstWrong = 0;
        for (uint64_t f = heard; f < until; ++f)
            if (sound.left(f) != static_cast<int>((f - heard) % 32767) + 1 && wrong++ == 0)
                firstWrong = f - heard;
        EXPECT_EQ(wrong, 0) << name << ": first wrong frame " << firstWrong << " after the start";
        EXPECT_TRUE(player.Playing()) << name;
        player.Stop();
    }
}

TEST_F(AudioStreamTest, UpdateFailuresAreShownAndStopThePlayer)
{
    test::TempFolder folder;
    folder.write("long.wav", (test::wavBytes(test::rampWave(200000))));
    std::vector<std::string> shown;
    // The display collects into shown and is cleared before shown goes out of scope.
    TAudioStream::SetErrorDisplay([&](const std::string& text) { shown.push_back(text); });

    // A stream whose reads fail once it plays.
    struct FailingStream : TWaveStream {
        using TWaveStream::TWaveStream;
        // Set by this thread, read by the refill worker.
        std::atomic<bool> fail = false;
        // Reads normally until fail is set, then throws on every read.
        int64_t ReadWaveData(int64_t position, void* buffer, int64_t count) override
        {
            if (fail)
                throw EReadError("Stream read error");
            return TWaveStream::ReadWaveData(position, buffer, count);
        }
    };
    FileStream file(folder.file("long.wav"), FileStream::Mode::OpenRead);
    FailingStream stream(file);
    stream.Open(false);
    TAudioStream player(device);
    player.SetWaveStream(&stream);
    playNow(player);
    // fail is set only after Play, so opening and the first fill succeed.
    stream.fail = true;
    EXPECT_TRUE(playsUntilStopped(player)) << "still playing";
    // The box is shown on this thread, once its event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, kPatienceMs)) << "nothing shown";
    TAudioStream::SetErrorDisplay({});
    EXPECT_FALSE(player.Playing());
    // The failed refills produce exactly one message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Stream read error");
}

TEST_F(AudioStreamTest, AFileCutShortOrRemovedWhilePlayingEndsQuietly)
{
    for (bool remove : {false, true}) {
        test::TempFolder folder;
        folder.write("clip.wav", (test::wavBytes(test::rampWave(120000))));
        TAudioFileStream player(device);
        player.AutoUpdate = false;
        player.SetFileName(folder.file("clip.wav"));
        playNow(player);
        paced(player, 2);
        // Either the file disappears, or it is cut to 1000 bytes while its header still announces
        // 120000 frames.
        if (remove)
            std::filesystem::remove(folder.file("clip.wav"));
        else
            std::filesystem::resize_file(folder.file("clip.wav"), 1000);
        const uint64_t cut = sound.frames();
        for (int i = 0; i < 200 && player.Playing(); ++i)
            paced(player, 1);
        EXPECT_FALSE(player.Playing()) << remove;
        if (!remove) {
            // What was already in the one-second ring plays out, then silence.
            EXPECT_EQ(sound.onset(cut + 44100 + 2 * PeriodFrames), -1);
        }
    }
}

TEST_F(AudioStreamTest, FilesThatCannotBePlayedLeaveThePlayerEmpty)
{
    test::TempFolder folder;
    const std::vector<uint8_t> data(400, 0);
    // Most cases pass the parser but cannot get a ring; text.wav fails as a wave, and missing.wav
    // fails to open.
    const std::type_info& unplayable = typeid(EDirectSoundBufferError);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const std::type_info& error;
        std::string message;
    };
    const Case cases[] = {
        {"24bit.wav", test::rawWav(1, 2, 44100, 6, 24, data), unplayable, "Sound Buffer cannot be made"},
        {"nochannels.wav", test::rawWav(1, 0, 44100, 0, 16, data), unplayable, "Sound Buffer cannot be made"},
        {"norate.wav", test::rawWav(1, 2, 0, 4, 16, data), unplayable, "Sound Buffer cannot be made"},
        {"noalign.wav", test::rawWav(1, 2, 44100, 0, 16, data), unplayable, "Sound Buffer cannot be made"},
        {"float.wav", test::rawWav(3, 2, 44100, 8, 32, data), unplayable, "Sound Buffer cannot be made"},
        {"huge.wav", test::rawWav(1, 2, 4000000000u, 4, 16, data), unplayable, "Sound Buffer cannot be made"},
        {"empty.wav", {}, unplayable, "Sound Buffer cannot be made"},
        {"text.wav",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'},
         typeid(EWaveStreamError),
         "Wave is invalid"},
        {"missing.wav", {}, typeid(EFOpenError), "Cannot open file " + folder.file("missing.wav")},
    };
    for (const Case& c : cases) {
        // missing.wav is never written, so its name opens nothing.
        if (std::string(c.name) != "missing.wav")
            folder.write(c.name, c.bytes);
        SCOPED_TRACE(c.name);
        TAudioFileStream player(device);
        // After any failure the player is left with no name and no stream, so Play throws the
        // stream error.
        test::expectError([&] { player.SetFileName(folder.file(c.name)); }, c.error, c.message);
        EXPECT_EQ(player.FileName(), "") << c.name;
        EXPECT_EQ(player.WaveStream(), nullptr) << c.name;
        EXPECT_THROW(player.Play(), EAudioStreamError) << c.name;
    }
}

TEST_F(AudioStreamTest, AFileNameOpensItsFileOnce)
{
    test::TempFolder folder(true);
    folder.write("Clip.wav", (test::wavBytes(test::rampWave(500))));
    folder.write("other.wav", (test::wavBytes(test::rampWave(300))));
    // The data chunk announces far more than the file holds.
    folder.write("short.wav", (test::rawWav(1, 1, 44100, 2, 16, std::vector<uint8_t>(400, 1), 1000000)));

    TAudioFileStream player(device);
    // The test resolves relative names like this one in folder.
    player.SetFileName("clip.WAV");
    EXPECT_EQ(player.FileName(), "clip.WAV") << "found without regard to letter case, kept as given";
    EXPECT_EQ(player.Size(), 1000);
    player.SetPosition(200);
    std::filesystem::remove(folder.file("Clip.wav"));
    // The file is gone, yet setting the same name again does not fail and keeps the position.
    EXPECT_NO_THROW(player.SetFileName("clip.WAV"));
    EXPECT_EQ(player.Position(), 200) << "the same name is not opened again";

    player.SetFileName("other.wav");
    EXPECT_EQ(player.Size(), 600);
    EXPECT_EQ(player.Position(), 0);
    player.SetFileName("short.wav");
    // The data chunk claims 1000000 bytes, but Size counts only the 400 that exist.
    EXPECT_EQ(player.Size(), 400) << "only the bytes that are there";
    player.SetFileName("");
    EXPECT_EQ(player.WaveStream(), nullptr);
}

} // namespace
} // namespace dt
