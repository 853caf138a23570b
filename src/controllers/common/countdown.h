#pragma once
// Seconds counted down to zero by a periodic timer, for the "send the code again" link.
// The step is a constructor argument so tests count down in milliseconds.
#include <QObject>
#include <QTimer>

#include <chrono>

namespace ravo {

class Countdown : public QObject
{
    Q_OBJECT
public:
    explicit Countdown(std::chrono::milliseconds step = std::chrono::seconds(1), QObject *parent = nullptr);

    int remaining() const { return m_remaining; }
    bool running() const { return m_remaining > 0; }
    void setStep(std::chrono::milliseconds step) { m_timer.setInterval(step); }
    std::chrono::milliseconds step() const { return m_timer.intervalAsDuration(); }

    // Starts again from `seconds`, one step per second shown.
    void start(int seconds);
    // Back to zero at once.
    void stop();

signals:
    void remainingChanged();

private:
    void tick();

    QTimer m_timer;
    int m_remaining = 0;
};

} // namespace ravo
