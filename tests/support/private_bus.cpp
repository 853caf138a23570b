/*
 * Starts a dbus-daemon, reads its address from standard output and opens named connections to it,
 * which the destructor closes before stopping the daemon.
 */
#include "private_bus.h"

#include <QDBusError>

#include <stdexcept>

namespace ravo::test {

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        throw std::runtime_error("dbus-daemon did not start");
    // Output may arrive in pieces, so wait for a full line; each wait gives up after five seconds.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        throw std::runtime_error("dbus-daemon printed no address");
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString &name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateSessionBus::connect(const QString &name) const
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
    if (!bus.isConnected())
        throw std::runtime_error("cannot connect to the private bus: " + bus.lastError().message().toStdString());
    // Qt keeps named connections until they are disconnected, so the destructor needs the names.
    m_connections << name;
    return bus;
}

} // namespace ravo::test
