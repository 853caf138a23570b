/*
 * Keeps one tile's latency figure current by alternating a ping with a pause. measure() starts a
 * ping, its callback stores the figure and arms the single-shot timer, and the timer calls
 * measure() again. Setting the host or port shows the cached figure at once and leaves the new
 * measurement to the next round.
 */
#include "controllers/connect/latency_probe.h"

#include "core/qml_registry.h"
#include "core/registry.h"
#include "services/ping_service.h"
#include "util/logger.h"
#include "util/spawn.h"

#include <QCoro/QCoroTask>

namespace ravo {

namespace {
// A failed probe shows as a timeout.
QCoro::Task<int> figureOrTimeout(PingService &ping, QString host, int port)
{
    // Turning the exception into -1 gives pingLabel its timeout case and lets the callback in
    // measure() run, which arms the next round.
    try {
        co_return co_await ping.ping(host, port);
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "latency probe failed:" << error.what();
    }
    co_return -1;
}
} // namespace

PingLabel pingLabel(int value)
{
    if (value < 0)
        return {QStringLiteral(" 超時"), QStringLiteral("timeout")};
    if (value == 0)
        return {QStringLiteral(" -"), QStringLiteral("none")};
    const QString text = QStringLiteral(" ") + QString::number(value) + QStringLiteral(" ms");
    if (value < 300)
        return {text, QStringLiteral("good")};
    if (value < 600)
        return {text, QStringLiteral("fair")};
    return {text, QStringLiteral("poor")};
}

// The null service is filled in by classBegin, once the object belongs to a QML engine.
LatencyProbe::LatencyProbe(QObject *parent) : LatencyProbe(nullptr, defaultRepeat, parent) {}

LatencyProbe::LatencyProbe(PingService *ping, std::chrono::milliseconds repeat, QObject *parent)
    : QObject(parent), m_ping(ping)
{
    // Single shot, so the pause is counted from the answer: a ping taking 4 s with a 15 s repeat
    // puts the next one 19 s after the first began.
    m_next.setSingleShot(true);
    m_next.setInterval(repeat);
    connect(&m_next, &QTimer::timeout, this, &LatencyProbe::measure);
}

void LatencyProbe::setHost(const QString &host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit nodeChanged();
    showCached();
}

void LatencyProbe::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit nodeChanged();
    showCached();
}

void LatencyProbe::classBegin()
{
    // A service given to the constructor is kept.
    if (!m_ping)
        m_ping = &registryOf(this).get<PingService>();
}

void LatencyProbe::componentComplete()
{
    // Set first, because showCached() does nothing until it is true; the setters QML calls during
    // creation therefore skip the cache while host and port may be half set.
    m_shown = true;
    showCached();
    if (m_port != 0 && m_active)
        measure();
}

void LatencyProbe::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (!active)
        m_next.stop();
    else if (m_shown)
        measure();
}

void LatencyProbe::showCached()
{
    if (m_shown)
        setValue(m_ping->get(m_host, m_port));
}

void LatencyProbe::setValue(int value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

void LatencyProbe::measure()
{
    if (m_port == 0) {
        // Nothing to ping yet, but the timer keeps going, so a port set later is picked up on a
        // following tick.
        m_next.start();
        return;
    }
    // The tile may show another node by the time the figure comes back.
    auto show = [host = m_host, port = m_port](LatencyProbe &self, int value) {
        // An answer for a node the tile no longer shows is dropped, yet the next round is still
        // armed below.
        if (self.m_host == host && self.m_port == port)
            self.setValue(value);
        // If the tile was hidden during the ping, the chain ends here and setActive(true) starts
        // it again.
        if (self.m_active)
            self.m_next.start();
    };
    spawnFor(this, figureOrTimeout(*m_ping, m_host, m_port), std::move(show), QStringLiteral("latency probe"));
}

} // namespace ravo
