#pragma once
// The live figures under the connect screen's gauges: speed per direction over a sliding
// window of readings of the listener's counters, and the connection's total.
// The counters move in steps: the relay counts what it hands the kernel, and a socket takes
// bytes in bursts as its buffer frees up, so one interval may see a burst and the next nothing
// although the transfer itself is steady. Over a window of two seconds, steps shorter than that
// read steady; a reader far slower than the link still shows in the steps the kernel lets go.
#include "proxy/server/traffic_counters.h"

#include <QString>

#include <deque>

namespace ravo {

class TrafficMeter
{
public:
    static constexpr qint64 defaultWindowMs = 2000;

    explicit TrafficMeter(qint64 windowMs = defaultWindowMs) : m_windowMs(windowMs) {}

    // A reading `elapsedMs` after the previous one. The speeds are what moved since the newest
    // reading at least a window old (the first one while there is none). Counters that went
    // backwards belong to a new connection: the speeds start again from there.
    void sample(proxy::TrafficTotals totals, qint64 elapsedMs);
    void reset() { *this = TrafficMeter(m_windowMs); }

    qint64 upPerSecond() const { return m_upRate; }
    qint64 downPerSecond() const { return m_downRate; }
    qint64 sessionTotal() const { return m_last.up + m_last.down; }

    // "↑ 1.2 MB/s", "↓ 80 KB/s", "本次 35.4 MB".
    QString upText() const;
    QString downText() const;
    QString totalText() const;

private:
    struct Reading
    {
        qint64 atMs;
        proxy::TrafficTotals totals;
    };

    void forgetOutsideWindow();

    qint64 m_windowMs;
    qint64 m_nowMs = 0;
    // Oldest first; the first is the window's start.
    std::deque<Reading> m_readings;
    proxy::TrafficTotals m_last;
    qint64 m_upRate = 0;
    qint64 m_downRate = 0;
};

// Bytes as a short figure in binary units: "0 B", "999 B", "1.5 KB", "12 KB", "3.4 GB" (one
// decimal below 10 of a unit, none above).
QString toTrafficFigure(qint64 bytes);

} // namespace ravo
