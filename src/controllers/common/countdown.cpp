/*
 * Keeps a count that a repeating timer lowers by one per step, announcing changes through
 * remainingChanged.
 */
#include "controllers/common/countdown.h"

namespace ravo {

Countdown::Countdown(std::chrono::milliseconds step, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(step);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::tick);
}

void Countdown::start(int seconds)
{
    m_remaining = std::max(seconds, 0);
    emit remainingChanged();
    if (m_remaining > 0)
        m_timer.start();
}

void Countdown::stop()
{
    m_timer.stop();
    if (m_remaining == 0)
        return;
    m_remaining = 0;
    emit remainingChanged();
}

void Countdown::tick()
{
    // From 1, this tick reaches 0, stops the timer and still emits, so listeners see the end.
    if (--m_remaining <= 0) {
        m_remaining = 0;
        m_timer.stop();
    }
    emit remainingChanged();
}

} // namespace ravo
