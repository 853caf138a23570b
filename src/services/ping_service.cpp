/*
 * Measures latency to a host and port and remembers each result with its age. Two windows apply to
 * the same entry: reuse decides whether ping() may skip a new probe, validity whether get() still
 * shows the figure.
 */
#include "services/ping_service.h"

#include "util/net.h"
#include "util/spawn.h"

namespace ravo {

PingService::PingService(PingWindows windows, QObject *parent) : QObject(parent), m_windows(windows) {}

QString PingService::resultKey(const QString &host, int port)
{
    return host + u':' + QString::number(port);
}

QCoro::Task<int> PingService::ping(QString host, int port)
{
    const QString key = resultKey(host, port);
    // A reused result returns without emitting measured().
    if (const auto it = m_results.constFind(key);
        it != m_results.cend() && std::chrono::milliseconds(it->age.elapsed()) < m_windows.reuse)
        co_return it->value;

    int value = -1;
    // The range check comes before the cast, which would wrap 65537 to port 1. A bad port keeps
    // -1, which is stored and announced like a measurement.
    if (port > 0 && port <= 0xffff)
        value = co_await Net::ping(host, quint16(port), m_windows.probeTimeout);
    if (value == 0)
        value = 1; // 0 means "no figure" to the screens
    PingResult result{value, {}};
    // Age counts from the end of the probe, so a slow one does not shorten its own reuse.
    result.age.start();
    m_results.insert(key, result);
    emit measured(host, port, value);
    co_return value;
}

void PingService::probe(const QString &host, int port)
{
    spawn(ping(host, port), QStringLiteral("latency probe"));
}

int PingService::get(const QString &host, int port) const
{
    const auto it = m_results.constFind(resultKey(host, port));
    if (it == m_results.cend() || std::chrono::milliseconds(it->age.elapsed()) >= m_windows.validity)
        return 0;
    return it->value;
}

} // namespace ravo
