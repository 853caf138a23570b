#pragma once
// The network test's measures, their report lines and their grades: 0 not measured,
// 1 poor, 2 fair, 3 good.
#include <QString>

namespace ravo {

// The five checks in the order the screen lists them.
enum class NetworkCheck { localNetwork, localSpeed, nodeLink, internationalNetwork, internationalSpeed };

struct PingFigures
{
    double average = 1000; // ms; 1000 when nothing answered
    double loss = 100;     // percent

    // `successes` answers adding up to `sumMs` out of `attempts` tried.
    static PingFigures from(qint64 sumMs, int successes, int attempts);
};

struct DownloadFigures
{
    qint64 elapsedMs = 0;
    qint64 bytes = 0;

    // KB/s as bytes per millisecond; 0 when no time passed.
    double speed() const { return elapsedMs > 0 ? double(bytes) / double(elapsedMs) : 0; }
};

// "<label>: <average>ms, <loss>%" with two decimals each, and a line feed.
QString pingLine(const QString &label, const PingFigures &figures);
// "<label>: <elapsed>ms, <speed>KB/s" and a line feed.
QString downloadLine(const QString &label, const DownloadFigures &figures);

// For the three latency checks (localNetwork, nodeLink, internationalNetwork).
int pingGrade(NetworkCheck check, const PingFigures &figures);
// For the two speed checks (localSpeed, internationalSpeed).
int speedGrade(NetworkCheck check, double kilobytesPerSecond);

} // namespace ravo
