/*
 * Plays the desktop's notification service: Qt exports the slots and signals on the bus, calls are
 * recorded in shown and closed for the test to read, and dismiss(), which is no slot, sends the
 * user's side back.
 */
#include "fake_notification_server.h"

#include <stdexcept>

namespace ravo::test {

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus) : m_bus(std::move(bus))
{
    // The object comes before the name, so a client that sees the name finds the object ready.
    if (!m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !m_bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        throw std::runtime_error("cannot serve org.freedesktop.Notifications");
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &icon,
                                    const QString &summary, const QString &body, const QStringList &,
                                    const QVariantMap &hints, int)
{
    // Two new notifications get 1 and 2; replacing 1 returns 1 again, yet adds another entry to
    // shown.
    const uint id = replacesId != 0 ? replacesId : m_next++;
    shown << Shown{id, replacesId, appName, icon, summary, body, hints};
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closed << id;
    // Reason 3 means closed by this call, 2 in dismiss() means closed by the user.
    emit NotificationClosed(id, 3);
}

void FakeNotificationServer::dismiss(uint id)
{
    emit NotificationClosed(id, 2);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("body")};
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("ravo tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

} // namespace ravo::test
