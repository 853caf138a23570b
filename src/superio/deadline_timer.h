#pragma once
// One timer for the deadlines of many streams. Moving a stream's deadline on every frame
// then costs a clock read instead of a timer restart: the timer only ever runs to the
// earliest deadline it was asked for, and the owner, told when it fires, checks its
// deadlines and asks again for the earliest one left.
#include <QTimer>

#include <chrono>
#include <functional>

namespace ravo::superio {

class DeadlineTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit DeadlineTimer(std::function<void()> onDue);

    // The timer fires at `deadline` at the latest (earlier when an earlier one is asked for).
    void ensureBy(Clock::time_point deadline);

private:
    QTimer _timer;
    Clock::time_point _due = Clock::time_point::max();
    std::function<void()> _onDue;
};

} // namespace ravo::superio
