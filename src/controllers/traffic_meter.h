#pragma once
// The live figures under the connect screen's gauges: speed per direction over the last
// interval and the connection's total, from successive readings of the listener's counters.
#include "proxy/server/traffic_counters.h"

#include <QString>

namespace ravo {

class TrafficMeter
{
public:
    // A reading `elapsedMs` after the previous one. Counters that went backwards belong to a
    // new connection: the speeds start again from there.
    void sample(proxy::TrafficTotals totals, qint64 elapsedMs);
    void reset() { *this = {}; }

    qint64 upPerSecond() const { return m_upRate; }
    qint64 downPerSecond() const { return m_downRate; }
    qint64 sessionTotal() const { return m_last.up + m_last.down; }

    // "↑ 1.2 MB/s", "↓ 80 KB/s", "本次 35.4 MB".
    QString upText() const;
    QString downText() const;
    QString totalText() const;

private:
    proxy::TrafficTotals m_last;
    bool m_primed = false;
    qint64 m_upRate = 0;
    qint64 m_downRate = 0;
};

// Bytes as a short figure in binary units: "0 B", "999 B", "1.5 KB", "12 KB", "3.4 GB" (one
// decimal below 10 of a unit, none above).
QString toTrafficFigure(qint64 bytes);

} // namespace ravo
