#include "controls/SuperTimer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

#include <chrono>
#include <exception>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dt {

namespace {

int niceness(TThreadPriority priority)
{
    switch (priority) {
    case TThreadPriority::Idle:
        return 19;
    case TThreadPriority::Lowest:
        return 10;
    case TThreadPriority::Lower:
        return 5;
    case TThreadPriority::Normal:
        return 0;
    case TThreadPriority::Higher:
        return -5;
    case TThreadPriority::Highest:
        return -10;
    case TThreadPriority::TimeCritical:
        return -20;
    }
    return 0;
}

// A tick on its way to the timer's thread, marked with the generation it
// belongs to.
class TickEvent : public QEvent {
public:
    static QEvent::Type type()
    {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    TickEvent(uint64_t generation, std::chrono::steady_clock::time_point dueAt)
        : QEvent(type()), generation(generation), dueAt(dueAt)
    {
    }

    const uint64_t generation;
    const std::chrono::steady_clock::time_point dueAt;
};

} // namespace

int64_t TSuperTimer::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TSuperTimer::TSuperTimer(QObject* parent) : QObject(parent)
{
}

TSuperTimer::~TSuperTimer()
{
    {
        std::lock_guard lock(mutex_);
        enabled_ = false;
        ++generation_;
        ending_ = true;
    }
    wake_.notify_all();
    // The worker never waits for this thread without also watching ending_,
    // so the join cannot deadlock; a tick it posted and that is still queued
    // is discarded with this object's other posted events.
    if (worker_.joinable())
        worker_.join();
}

void TSuperTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    if (enabled && interval_ == 0)
        return;
    // The worker starts parked, so a failure to start it changes nothing.
    if (enabled && Ticking && !worker_.joinable())
        worker_ = std::thread([this] { run(); });
    {
        std::lock_guard lock(mutex_);
        enabled_ = enabled;
        ++generation_;
        if (enabled) {
            const int64_t now = NowMs();
            elapsedBase_ = elapsed_.load();
            startTime_ = now;
            nextDue_ = now + interval_;
        }
    }
    wake_.notify_all();
    if (OnChange)
        OnChange();
}

void TSuperTimer::SetInterval(uint16_t interval)
{
    if (interval == interval_)
        return;
    if (interval == 0)
        SetEnabled(false);
    interval_ = interval;
    if (OnChange)
        OnChange();
}

void TSuperTimer::SetWaitForDue(DueWait wait)
{
    std::lock_guard lock(mutex_);
    waitForDue_ = std::move(wait);
}

void TSuperTimer::SetThreadPriority(TThreadPriority priority)
{
    if (priority == priority_)
        return;
    std::lock_guard lock(mutex_);
    priority_ = priority;
    applyPriority();
}

void TSuperTimer::applyPriority()
{
    // Linux gives each thread its own nice value.  Without the privilege to
    // raise it the request fails, and the worker runs at normal priority.
    if (workerTid_ != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(workerTid_), niceness(priority_));
}

void TSuperTimer::SetCountDown(bool countDown)
{
    if (countDown == countDown_)
        return;
    std::lock_guard lock(mutex_);
    countDown_ = countDown;
    if (enabled_) {
        startTime_ = NowMs();
        elapsedBase_ = elapsed_.load();
    }
}

int64_t TSuperTimer::Ticks() const
{
    const uint16_t interval = interval_;
    return interval == 0 ? 0 : elapsed_ / interval;
}

void TSuperTimer::DoTimer()
{
    if (OnTimer)
        OnTimer();
    const bool goOn = countDown_ ? Ticks() > StopTick && elapsed_ > 0 : Ticks() < StopTick || StopTick <= 0;
    if (goOn)
        return;
    SetEnabled(false);
    if (OnStop)
        OnStop();
}

bool TSuperTimer::event(QEvent* event)
{
    if (event->type() != TickEvent::type())
        return QObject::event(event);
    const auto* tick = static_cast<TickEvent*>(event);
    deliver(tick->generation, tick->dueAt);
    return true;
}

void TSuperTimer::deliver(uint64_t generation, std::chrono::steady_clock::time_point dueAt)
{
    struct Release {
        TSuperTimer* timer;
        ~Release()
        {
            {
                std::lock_guard lock(timer->mutex_);
                timer->pending_ = false;
            }
            timer->wake_.notify_all();
        }
    } release{this};

    if (!enabled_ || generation != generation_) {
        ++dropped_;
        return;
    }
    ++delivered_;
    // While the handler runs, TickTime() tells when this tick was due.
    struct Due {
        TSuperTimer* timer;
        ~Due() { timer->tickTime_ = {}; }
    } due{this};
    tickTime_ = dueAt;
    try {
        DoTimer();
    } catch (const std::exception& error) {
        // Handlers are entered through the window's guard; this only keeps a
        // stray exception from crossing the event loop.
        qCritical("Timer handler failed: %s", error.what());
    } catch (...) {
        qCritical("Timer handler failed");
    }
}

void TSuperTimer::run()
{
    std::unique_lock lock(mutex_);
    workerTid_ = static_cast<int>(syscall(SYS_gettid));
    applyPriority();

    while (true) {
        // Disabled: park here until enabled again or ended.
        wake_.wait(lock, [this] { return enabled_ || ending_; });
        if (ending_)
            return;
        const uint64_t generation = generation_;
        auto changed = [this, generation] { return ending_ || generation_ != generation; };

        const int64_t due = nextDue_;
        if (waitForDue_) {
            const DueWait wait = waitForDue_;
            const int interval = interval_;
            lock.unlock();
            wait(due, interval, changed);
            lock.lock();
        } else {
            const std::chrono::steady_clock::time_point dueAt{std::chrono::milliseconds(due)};
            wake_.wait_until(lock, dueAt, changed);
        }
        if (changed())
            continue;
        const int64_t now = NowMs();
        if (now < due)
            continue;

        // The next due time counts from the end of this wait, so a late tick
        // delays all later ones rather than being caught up.
        nextDue_ = now + interval_;
        const int64_t run = now - startTime_;
        elapsed_ = countDown_ ? elapsedBase_ - run : run + elapsedBase_;
        pending_ = true;
        lock.unlock();
        const std::chrono::steady_clock::time_point dueAt{std::chrono::milliseconds(due)};
        QCoreApplication::postEvent(this, new TickEvent(generation, dueAt));
        lock.lock();
        wake_.wait(lock, [this] { return !pending_ || ending_; });
    }
}

} // namespace dt
