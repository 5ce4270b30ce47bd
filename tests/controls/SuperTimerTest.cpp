/*
 * Tests TSuperTimer, a timer whose ticks arrive on the GUI thread through the Qt event loop, where
 * they can be dropped if they arrive stale. The first two helpers stand in for that thread:
 * runEventsUntil pumps events until a condition holds, while waitWithoutEvents only sleeps, so a
 * posted tick stays queued and TickPending can be seen. The tests drive SetInterval, SetEnabled,
 * StopTick and SetCountDown, read Ticks, Elapsed and the delivered and dropped counters, and
 * finally stamp a mixer hit with TickTime to check that a late GUI thread still sounds the hit on
 * its due frame.
 */
#include "controls/SuperTimer.h"
#include "sound/mixer/Mixer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dt {
namespace {

// Generous enough never to be reached by a working timer; it only turns a
// broken one into a failure instead of a hang.
constexpr int GuardMs = 10000;

// Runs the event loop until `done` holds; false if it never did.
bool runEventsUntil(const std::function<bool()>& done)
{
    // A condition that already holds returns at once, without starting a nested loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    // Nothing signals when `done` changes, so a 1 ms precise poll rechecks it between events on
    // this thread.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    // The guard only ends the loop; the last `done()` still decides the result, so a condition met
    // just before the guard still counts.
    QTimer::singleShot(GuardMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Waits without running the event loop, so that handed-over ticks stay
// queued; false if `done` never held.
bool waitWithoutEvents(const std::function<bool()>& done)
{
    // The deadline uses the timer's own clock, so it is in the same units as GuardMs.
    const int64_t until = TSuperTimer::NowMs() + GuardMs;
    while (!done()) {
        if (TSuperTimer::NowMs() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void waitForTheClockToMove()
{
    const int64_t start = TSuperTimer::NowMs();
    // Spinning until NowMs changes makes any later StartTime strictly greater, which the restart
    // check in EnablingAnEnabledTimerKeepsItsStart relies on.
    while (TSuperTimer::NowMs() == start)
        std::this_thread::yield();
}

TEST(SuperTimer, StartsDisabledWithTheDefaults)
{
    TSuperTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(timer.StopTick, -1);
    EXPECT_EQ(timer.ThreadPriority(), TThreadPriority::Higher);
    EXPECT_FALSE(timer.CountDown());
    EXPECT_EQ(timer.Elapsed(), 0);
}

TEST(SuperTimer, AnEnabledTimerTicksOnTheGuiThreadWithElapsedGrowing)
{
    // A short and a long interval.
    for (uint16_t interval : {20, 70}) {
        TSuperTimer timer;
        timer.SetInterval(interval);
        std::vector<int64_t> elapsed;
        std::vector<int64_t> ticks;
        bool onGuiThread = true;
        timer.OnTimer = [&] {
            // Once any tick runs off the GUI thread, the flag stays false for good.
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            elapsed.push_back(timer.Elapsed());
            ticks.push_back(timer.Ticks());
        };
        timer.SetEnabled(true);
        ASSERT_TRUE(runEventsUntil([&] { return elapsed.size() >= 3; })) << interval;
        timer.SetEnabled(false);

        EXPECT_TRUE(onGuiThread);
        // Every tick the timer counts as delivered must have reached OnTimer, and no other tick
        // may.
        EXPECT_EQ(timer.DeliveredTicks(), elapsed.size());
        for (size_t i = 0; i < elapsed.size(); ++i) {
            // Every tick waits out a whole interval, so the tick count can
            // never run behind the ticks delivered.
            EXPECT_GE(ticks[i], static_cast<int64_t>(i + 1)) << interval;
            if (i > 0) {
                // Elapsed must rise strictly from one delivered tick to the next.
                EXPECT_GT(elapsed[i], elapsed[i - 1]) << interval;
            }
        }
    }
}

TEST(SuperTimer, IntervalZeroDisablesAndCannotBeEnabled)
{
    TSuperTimer timer;
    timer.SetInterval(20);
    timer.SetEnabled(true);
    // A zero interval while enabled must both disable the timer and reset Ticks to 0; enabling
    // afterwards is ignored until a nonzero interval is set.
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_EQ(timer.Ticks(), 0);

    timer.SetEnabled(true);
    EXPECT_FALSE(timer.Enabled());

    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    EXPECT_TRUE(runEventsUntil([&] { return ticks >= 1; }));
}

TEST(SuperTimer, EnablingAnEnabledTimerKeepsItsStart)
{
    TSuperTimer timer;
    timer.SetEnabled(true);
    const int64_t start = timer.StartTime();
    const int64_t due = timer.NextDue();
    // The first tick falls one default interval of 1000 after the start.
    EXPECT_EQ(due, start + 1000);

    waitForTheClockToMove();
    // A second enable after the clock has moved must leave both the start and the due time alone.
    timer.SetEnabled(true);
    EXPECT_EQ(timer.StartTime(), start);
    EXPECT_EQ(timer.NextDue(), due);

    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_GT(timer.StartTime(), start);
}

TEST(SuperTimer, AHandlerThatDisablesItsOwnTimerGetsNoMoreTicksUntilEnabledAgain)
{
    TSuperTimer stopping;
    TSuperTimer reference;
    stopping.SetInterval(20);
    reference.SetInterval(20);
    int stoppingTicks = 0;
    int referenceTicks = 0;
    stopping.OnTimer = [&] {
        ++stoppingTicks;
        stopping.SetEnabled(false);
    };
    reference.OnTimer = [&] { ++referenceTicks; };
    stopping.SetEnabled(true);
    reference.SetEnabled(true);

    // The reference timer sets the time scale: eight of its 20 ms ticks pass, and in that time the
    // disabled timer must not tick again.
    ASSERT_TRUE(runEventsUntil([&] { return stoppingTicks >= 1 && referenceTicks >= 8; }));
    EXPECT_EQ(stoppingTicks, 1);
    EXPECT_FALSE(stopping.Enabled());

    stopping.SetEnabled(true);
    EXPECT_TRUE(runEventsUntil([&] { return stoppingTicks >= 2; }));
}

TEST(SuperTimer, ATickQueuedWhenTheTimerIsStoppedFromOutsideIsDropped)
{
    for (bool enableAgain : {false, true}) {
        TSuperTimer timer;
        timer.SetInterval(20);
        std::vector<uint64_t> droppedAtTick;
        timer.OnTimer = [&] { droppedAtTick.push_back(timer.DroppedTicks()); };
        timer.SetEnabled(true);
        // A pending tick means the worker has posted a tick that the event loop has not yet run,
        // so stopping now makes that tick stale.
        ASSERT_TRUE(waitWithoutEvents([&] { return timer.TickPending(); }));

        timer.SetEnabled(false);
        if (enableAgain)
            timer.SetEnabled(true);
        // The stale tick is counted as dropped when the event loop reaches it, whether or not the
        // timer was enabled again in between.
        ASSERT_TRUE(runEventsUntil([&] { return timer.DroppedTicks() == 1; })) << enableAgain;
        if (!enableAgain) {
            EXPECT_TRUE(droppedAtTick.empty());
            timer.SetEnabled(true);
        }
        // The worker was released by the dropped tick and ticks on.
        ASSERT_TRUE(runEventsUntil([&] { return !droppedAtTick.empty(); })) << enableAgain;
        // A value of 1 means the drop was already counted when the first real tick reached the
        // handler.
        EXPECT_EQ(droppedAtTick.front(), 1u) << "the stale tick came first";
    }
}

TEST(SuperTimer, DestroyingARunningTimerEndsItsWorker)
{
    const struct {
        const char* state;
        uint16_t interval;
        bool waitForPendingTick;
    } cases[] = {
        {"waiting for a distant tick", 60000, false},
        {"waiting for a near tick", 20, false},
        {"handing a tick over", 20, true},
    };
    for (const auto& c : cases) {
        // The counter is shared with the handler, so any tick delivered after the reset still
        // writes to live memory and is counted.
        auto ticks = std::make_shared<int>(0);
        auto timer = std::make_unique<TSuperTimer>();
        timer->SetInterval(c.interval);
        timer->OnTimer = [ticks] { ++*ticks; };
        timer->SetEnabled(true);
        if (c.waitForPendingTick) {
            ASSERT_TRUE(waitWithoutEvents([&] { return timer->TickPending(); })) << c.state;
        }
        timer.reset();
        // Runs any tick left in the queue, so a tick that slipped through would show in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(*ticks, 0) << c.state;
    }
}

TEST(SuperTimer, ACountingUpTimerStopsItselfAtStopTick)
{
    TSuperTimer timer;
    timer.SetInterval(20);
    timer.StopTick = 3;
    std::vector<std::string> events;
    std::vector<int64_t> ticks;
    timer.OnTimer = [&] {
        events.push_back("tick");
        ticks.push_back(timer.Ticks());
    };
    // OnStop records whether the timer was still enabled, so the test can check that the timer is
    // already disabled when OnStop runs.
    timer.OnStop = [&] { events.push_back(timer.Enabled() ? "stop while enabled" : "stop"); };
    timer.SetEnabled(true);
    // The loop stops at the first event that is not a tick, which is the stop.
    ASSERT_TRUE(runEventsUntil([&] { return !events.empty() && events.back() != "tick"; }));

    EXPECT_EQ(events.back(), "stop");
    EXPECT_FALSE(timer.Enabled());
    ASSERT_GE(ticks.size(), 1u);
    // Ticks can jump past StopTick when a tick comes late, so only the last tick is required to
    // reach 3 and all earlier ones stay below it.
    EXPECT_GE(ticks.back(), 3);
    for (size_t i = 0; i + 1 < ticks.size(); ++i)
        EXPECT_LT(ticks[i], 3);
}

TEST(SuperTimer, ACountingDownTimerStopsWhenNothingIsLeft)
{
    TSuperTimer timer;
    timer.SetInterval(20);
    std::vector<int64_t> elapsed;
    int stops = 0;
    timer.OnTimer = [&] { elapsed.push_back(timer.Elapsed()); };
    timer.OnStop = [&] { ++stops; };

    // Counting down from nothing stops at the first tick.
    timer.SetCountDown(true);
    timer.SetEnabled(true);
    ASSERT_TRUE(runEventsUntil([&] { return stops == 1; }));
    ASSERT_EQ(elapsed.size(), 1u);
    // With the elapsed base at 0, the first tick already finds nothing left, so it is the only
    // tick and it stops the timer.
    EXPECT_LE(elapsed[0], 0);

    // Count up a while, then count that time down again.
    timer.SetCountDown(false);
    timer.SetEnabled(true);
    // Counts three more ticks past those already recorded.
    const size_t upTo = elapsed.size() + 3;
    ASSERT_TRUE(runEventsUntil([&] { return elapsed.size() >= upTo; }));
    timer.SetEnabled(false);
    EXPECT_GT(timer.Elapsed(), 0);
    elapsed.clear();
    const int64_t left = timer.Elapsed();
    timer.SetCountDown(true);
    timer.SetEnabled(true);
    // Enabling in count-down mode takes the elapsed time counted up so far as the amount to count
    // down from.
    EXPECT_EQ(timer.ElapsedBase(), left);
    ASSERT_TRUE(runEventsUntil([&] { return stops == 2; }));
    EXPECT_FALSE(timer.Enabled());
    ASSERT_GE(elapsed.size(), 1u);
    EXPECT_LE(elapsed.back(), 0);
    // Before the last tick, each tick must show time left, and each must show less than the one
    // before it.
    for (size_t i = 0; i + 1 < elapsed.size(); ++i) {
        EXPECT_GT(elapsed[i], 0);
        EXPECT_GT(elapsed[i], elapsed[i + 1]);
    }
}

// The hits a tick plays are stamped with the moment the tick was due, so a
// GUI thread that gets to the tick late moves nothing in the sound while it
// stays inside the output latency; later than that the hit starts at once
// and is counted as late.  The mixer is offline, kept in step with the
// steady clock by the test.
TEST(SuperTimer, ATickHandledLateStillSoundsAtItsDueFrame)
{
    using std::chrono::steady_clock;
    const struct {
        int handledLateMs;
        bool onItsFrame;
    } cases[] = {{0, true}, {20, true}, {60, false}};
    for (const auto& c : cases) {
        ManualClock clock(steady_clock::now());
        SoundMixer mixer(clock.function());
        const auto start = clock.now();
        // Converts a clock time into an output frame index; for example, 10 ms at kOutputRate
        // frames per second is 0.01 × kOutputRate frames.
        auto frameOf = [&](steady_clock::time_point t) {
            return std::chrono::duration<double>(t - start).count() * SoundMixer::kOutputRate;
        };
        std::vector<int16_t> out;
        // Renders stereo in blocks of 256 frames (two samples per frame). Before each block, the
        // manual clock is set to the time of the block's first frame, so the mixer sees time move
        // exactly as its output does.
        auto pullUntil = [&](double frame) {
            while (out.size() / 2 < frame) {
                const size_t at = out.size();
                clock.set(start + std::chrono::nanoseconds(std::llround(at / 2 * 1e9 / SoundMixer::kOutputRate)));
                out.resize(at + 2 * 256);
                mixer.render(out.data() + at, 256);
            }
        };
        std::vector<int16_t> click(64, 16384);
        // The 128-byte buffer holds exactly the 64 mono 16-bit samples of the click.
        auto hit = mixer.createBuffer(PcmFormat::make(44100, 16, 1), 128, MixerFlags::ControlAll);
        void* region = nullptr;
        uint32_t bytes = 0;
        ASSERT_EQ(hit->lock(0, 128, &region, &bytes, nullptr, nullptr), MixOk);
        std::memcpy(region, click.data(), bytes);
        hit->unlock(region, bytes);

        TSuperTimer timer;
        timer.SetInterval(20);
        uint64_t callFrame = 0;
        bool ticked = false;
        timer.OnTimer = [&] {
            // Renders up to the due time plus the case's lateness, as if the GUI thread had
            // reached the tick that late, and then sets the clock to the frame where the handler
            // runs.
            pullUntil(frameOf(timer.TickTime() + std::chrono::milliseconds(c.handledLateMs)));
            callFrame = out.size() / 2;
            clock.set(start + std::chrono::nanoseconds(std::llround(callFrame * 1e9 / SoundMixer::kOutputRate)));
            {
                // While the stamp is in scope, the hit is stamped with the tick's due moment
                // rather than the current clock.
                const StampScope stamp(timer.TickTime());
                hit->play(false);
            }
            // Disabling the timer in its own handler keeps the output to a single hit.
            timer.SetEnabled(false);
            ticked = true;
        };
        // The mixer has rendered 1024 frames before the timer starts.
        pullUntil(1024);
        timer.SetEnabled(true);
        // NextDue is read as milliseconds on the steady clock's epoch, which puts it on the same
        // scale as frameOf.
        const steady_clock::time_point due{std::chrono::milliseconds(timer.NextDue())};
        ASSERT_TRUE(runEventsUntil([&] { return ticked; }));
        // Renders 8192 frames past the handler's frame, so the onset falls inside the output.
        pullUntil(static_cast<double>(callFrame) + 8192);

        int64_t onset = -1;
        // The onset is the first frame whose left sample is not silent.
        for (size_t f = 0; f < out.size() / 2 && onset < 0; ++f)
            if (out[2 * f] != 0)
                onset = static_cast<int64_t>(f);
        const int64_t expected =
            c.onItsFrame ? std::llround(frameOf(due)) + mixer.latencyFrames() : static_cast<int64_t>(callFrame);
        EXPECT_EQ(onset, expected) << "handled " << c.handledLateMs << " ms late";
        EXPECT_EQ(mixer.lateStarts(), c.onItsFrame ? 0u : 1u) << "handled " << c.handledLateMs << " ms late";
    }
}

TEST(SuperTimer, AFailingHandlerDoesNotStopTheTimer)
{
    TSuperTimer timer;
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&] {
        // The first call throws; a second call proves that the timer survived the throw.
        if (++ticks == 1)
            throw std::runtime_error("handler failed on purpose");
    };
    timer.SetEnabled(true);
    EXPECT_TRUE(runEventsUntil([&] { return ticks >= 2; }));
}

} // namespace
} // namespace dt
