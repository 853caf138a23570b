#include "controllers/diagnostics/network_figures.h"

namespace ravo {

PingFigures PingFigures::from(qint64 sumMs, int successes, int attempts)
{
    PingFigures figures;
    if (successes > 0)
        figures.average = double(sumMs) / successes;
    figures.loss = attempts > 0 ? 100.0 * (1.0 - double(successes) / attempts) : 100;
    return figures;
}

QString pingLine(const QString &label, const PingFigures &figures)
{
    return QStringLiteral("%1: %2ms, %3%\n").arg(label).arg(figures.average, 0, 'f', 2).arg(figures.loss, 0, 'f', 2);
}

QString downloadLine(const QString &label, const DownloadFigures &figures)
{
    return QStringLiteral("%1: %2ms, %3KB/s\n").arg(label).arg(figures.elapsedMs).arg(figures.speed(), 0, 'f', 2);
}

int pingGrade(NetworkCheck check, const PingFigures &figures)
{
    // Abroad a longer round trip is still fair.
    const double fairAverage = check == NetworkCheck::internationalNetwork ? 400 : 200;
    if (figures.average > 990 || figures.loss > 90)
        return 1;
    if (figures.average > fairAverage || figures.loss > 0)
        return 2;
    return 3;
}

int speedGrade(NetworkCheck check, double kilobytesPerSecond)
{
    const bool local = check == NetworkCheck::localSpeed;
    if (kilobytesPerSecond < (local ? 100 : 50))
        return 1;
    if (kilobytesPerSecond < (local ? 4000 : 2000))
        return 2;
    return 3;
}

} // namespace ravo
