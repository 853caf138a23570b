/*
 * Keeps one single-shot timer aimed at the earliest deadline requested since it last fired.
 */
#include "superio/deadline_timer.h"

namespace ravo::superio {

DeadlineTimer::DeadlineTimer(std::function<void()> onDue) : _onDue(std::move(onDue))
{
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        _due = Clock::time_point::max();
        _onDue();
    });
}

void DeadlineTimer::ensureBy(Clock::time_point deadline)
{
    if (_timer.isActive() && _due <= deadline)
        return;
    _due = deadline;
    // Rounded up: 2.3 ms becomes 3, so the timer isn't set short of the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    _timer.start(std::max(left, std::chrono::milliseconds(0)));
}

} // namespace ravo::superio
