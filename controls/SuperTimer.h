#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace dt {

enum class TThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

// A timer that fires OnTimer on the thread that created it (the GUI thread)
// every Interval milliseconds, more precisely than a queued timer: its own
// worker thread sleeps until the tick is due (an absolute wait on the steady
// clock, which disabling or destroying the timer cuts short), then hands the
// tick over and waits until it has been handled.  The sleep wakes a fraction
// of a millisecond late; that and the hand-over do not reach the sound,
// because a tick's hits are stamped with the time it was due (TickTime).
// Times are whole milliseconds of the steady clock, held in 64 bits, so they
// never wrap.
//
// A tick already handed over when the timer is disabled from outside a tick
// (a Stop button) is dropped when it arrives, so OnTimer never runs for a
// stopped timer.  A timer must not be destroyed from its own handlers.
class TSuperTimer : public QObject {
    Q_OBJECT
public:
    explicit TSuperTimer(QObject* parent = nullptr);
    ~TSuperTimer() override;

    bool Enabled() const { return enabled_; }
    // Enabling starts the count from now: the first tick comes one Interval
    // later.  Enabling while Interval is 0 does nothing.
    void SetEnabled(bool enabled);

    uint16_t Interval() const { return interval_; }
    // 0 disables the timer.  A running worker takes the new value on its next
    // pass; the tick already due keeps its due time.
    void SetInterval(uint16_t interval);

    // Best effort: lowering always works, raising needs the privilege to.
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority priority);

    // Milliseconds run so far, or left when counting down; refreshed before
    // each tick.
    int64_t Elapsed() const { return elapsed_; }
    bool CountDown() const { return countDown_; }
    void SetCountDown(bool countDown);
    // Elapsed div Interval (0 while Interval is 0).
    int64_t Ticks() const;

    // The tick count at which the timer stops itself; 0 or less never stops a
    // timer counting up.
    int32_t StopTick = -1;

    std::function<void()> OnTimer;
    // Fired after the timer has stopped itself.
    std::function<void()> OnStop;
    // Fired on the calling thread after Enabled or Interval changed.
    std::function<void()> OnChange;
    // False: the timer keeps its Enabled and Interval but never ticks, and
    // no worker runs.  The main window's two timers stay the switches of
    // playback this way, while the transport counts the beat.  Takes effect
    // at the next enabling.
    bool Ticking = true;

    // Steady-clock milliseconds of the next tick, of the last enabling, and
    // Elapsed at the last enabling.
    int64_t NextDue() const { return nextDue_; }
    int64_t StartTime() const { return startTime_; }
    int64_t ElapsedBase() const { return elapsedBase_; }

    // Ticks delivered to OnTimer, ticks dropped because the timer had been
    // stopped after they were handed over, and whether one is waiting in the
    // event queue right now.
    uint64_t DeliveredTicks() const { return delivered_; }
    uint64_t DroppedTicks() const { return dropped_; }
    bool TickPending() const { return pending_; }

    // One tick, as the worker hands it over: OnTimer, then the decision
    // whether to stop (StopTick, CountDown) and OnStop.
    void DoTimer();

    // The clock the timer runs on.
    static int64_t NowMs();
    // The moment the tick being handled was due (its NextDue); the epoch
    // outside a tick.  Sounds a tick starts are stamped with it, so neither
    // the worker's wake-up nor the hand-over to this thread moves them.
    std::chrono::steady_clock::time_point TickTime() const { return tickTime_; }

    // How the worker waits for a due time, with the timer's lock released:
    // it returns once the clock has reached dueMs or `changed` holds.  Empty
    // (the default) sleeps; a benchmark puts a different wait here to
    // compare against.  The worker takes it up at its next wait.
    using DueWait = std::function<void(int64_t dueMs, int intervalMs, const std::function<bool()>& changed)>;
    void SetWaitForDue(DueWait wait);

protected:
    bool event(QEvent* event) override;

private:
    void run();
    void applyPriority();
    void deliver(uint64_t generation, std::chrono::steady_clock::time_point dueAt);

    std::atomic<bool> enabled_{false};
    std::atomic<uint16_t> interval_{1000};
    TThreadPriority priority_ = TThreadPriority::Higher;
    std::atomic<bool> countDown_{false};
    std::atomic<int64_t> elapsed_{0};
    std::atomic<int64_t> nextDue_{0};
    std::atomic<int64_t> startTime_{0};
    std::atomic<int64_t> elapsedBase_{0};

    // Every change of Enabled starts a new generation; the worker abandons
    // whatever it was doing for an older one, and a tick carries the
    // generation it was handed over in.
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> pending_{false};
    std::atomic<bool> ending_{false};
    uint64_t delivered_ = 0;
    std::chrono::steady_clock::time_point tickTime_{};
    uint64_t dropped_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    DueWait waitForDue_;
    std::thread worker_;
    int workerTid_ = 0;
};

} // namespace dt
