#include "controllers/connect/traffic_meter.h"

#include <array>

namespace ravo {

namespace {
qint64 perSecond(qint64 bytes, qint64 elapsedMs)
{
    return elapsedMs > 0 ? bytes * 1000 / elapsedMs : 0;
}
} // namespace

void TrafficMeter::sample(proxy::TrafficTotals totals, qint64 elapsedMs)
{
    if (totals.up < m_last.up || totals.down < m_last.down)
        m_readings.clear();
    m_nowMs += qMax<qint64>(elapsedMs, 0);
    m_readings.push_back({m_nowMs, totals});
    m_last = totals;
    forgetOutsideWindow();
    const Reading &start = m_readings.front();
    const qint64 spanMs = m_nowMs - start.atMs;
    m_upRate = perSecond(totals.up - start.totals.up, spanMs);
    m_downRate = perSecond(totals.down - start.totals.down, spanMs);
}

// Keeps the newest reading at least a window old as the start, and everything after it.
void TrafficMeter::forgetOutsideWindow()
{
    while (m_readings.size() > 1 && m_readings[1].atMs <= m_nowMs - m_windowMs)
        m_readings.pop_front();
}

QString TrafficMeter::upText() const
{
    return QStringLiteral("↑ ") + toTrafficFigure(m_upRate) + QStringLiteral("/s");
}

QString TrafficMeter::downText() const
{
    return QStringLiteral("↓ ") + toTrafficFigure(m_downRate) + QStringLiteral("/s");
}

QString TrafficMeter::totalText() const
{
    return QStringLiteral("本次 ") + toTrafficFigure(sessionTotal());
}

QString toTrafficFigure(qint64 bytes)
{
    static constexpr std::array units{"B", "KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QString::number(qMax<qint64>(bytes, 0)) + QStringLiteral(" B");
    double value = double(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    // Rounding may reach the next unit: 1023.7 KB is "1.0 MB".
    if (qRound64(value) >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    // From 9.95 one decimal would print "10.0".
    const QString number = value < 9.95 ? QString::number(value, 'f', 1) : QString::number(qRound64(value));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace ravo
