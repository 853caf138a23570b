#pragma once
// A D-Bus session bus of the test's own (dbus-daemon on a private socket): the desktop
// services the app talks to are played by the test's objects on it, and nothing reaches the
// machine's desktop.
#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace ravo::test {

class PrivateSessionBus
{
public:
    // Starts the daemon; throws std::runtime_error when it does not come up.
    PrivateSessionBus();
    ~PrivateSessionBus();

    const QString &address() const { return m_address; }
    // A new connection to the bus, under a name of its own (one per party: app, fake service).
    QDBusConnection connect(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};

} // namespace ravo::test
