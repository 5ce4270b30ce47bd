#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace dt {

// The clock the mixer stamps its calls with.  An empty function means the
// steady clock itself.
using MixClock = std::function<std::chrono::steady_clock::time_point()>;

// A clock that moves only when told to, for offline mixing: a test sets or
// advances it between renders so that every stamp is known in advance.
// Copies share one time.
class ManualClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    explicit ManualClock(time_point start = time_point(std::chrono::hours(1)))
        : now_(std::make_shared<time_point>(start))
    {
    }

    time_point now() const { return *now_; }
    void set(time_point t) { *now_ = t; }
    void advance(std::chrono::nanoseconds by) { *now_ += by; }

    MixClock function() const
    {
        auto now = now_;
        return [now] { return *now; };
    }

private:
    std::shared_ptr<time_point> now_;
};

} // namespace dt
