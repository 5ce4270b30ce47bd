#pragma once

// The precision timer's wait before it slept until the due time, kept for
// benchmarks as the baseline: sleep through all but the last 50 ms of the
// interval, then spin on the millisecond clock up to the due time.  Give it
// to a timer's SetWaitForDue.
#include "controls/SuperTimer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace bench {

inline void spinWait(int64_t dueMs, int intervalMs, const std::function<bool()>& changed)
{
    constexpr int SpinMs = 50;
    if (intervalMs > SpinMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs - SpinMs));
    while (dt::TSuperTimer::NowMs() < dueMs && !changed())
        std::this_thread::yield();
}

} // namespace bench
