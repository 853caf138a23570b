/*
 * Talks to the notification service over D-Bus with awaited calls, so the event loop keeps running
 * while the service answers. One id, m_shown, ties the methods together: show() sends it as the
 * notification to replace and stores the id that comes back, cancelAll() closes it, and onClosed()
 * clears it once the service reports it gone.
 */
#include "platform/freedesktop_notifications.h"

#include "util/logger.h"

#include <QCoroDBusPendingCall>
#include <QDBusPendingCall>

namespace ravo {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The desktop shows it for its usual time.
constexpr int defaultTimeout = -1;
} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject *parent)
    : Notifications(parent), m_bus(std::move(bus))
{
    // The empty service name accepts the signal from whichever sender owns the path and interface.
    m_bus.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(QDBusMessage)));
}

QDBusMessage FreedesktopNotifications::call(const QString &method) const
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

QCoro::Task<bool> FreedesktopNotifications::requestPermission()
{
    // Harmless probe that shows nothing on screen; a normal reply is taken as permission.
    const QDBusMessage reply = co_await m_bus.asyncCall(call(QStringLiteral("GetServerInformation")));
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp).noquote() << "no notification service:" << reply.errorMessage();
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<> FreedesktopNotifications::show(QString title, QString body)
{
    QDBusMessage notify = call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral(RAVO_APP_ID)},
                            {QStringLiteral("category"), QStringLiteral("network")}};
    // Order and types must match the Notify signature. An m_shown of 0 asks for a new
    // notification, and the empty list means no action buttons.
    notify << QStringLiteral("RavoVPN") << m_shown << QStringLiteral(RAVO_APP_ID) << title << body << QStringList()
           << hints << defaultTimeout;
    const QDBusMessage reply = co_await m_bus.asyncCall(notify);
    const QVariantList answer = reply.arguments();
    // On failure m_shown keeps its old id, so the next show() still replaces the earlier
    // notification.
    if (reply.type() != QDBusMessage::ReplyMessage || answer.size() != 1 || !answer[0].canConvert<uint>()) {
        qCWarning(lcApp).noquote() << "notification not shown:" << reply.errorMessage();
        co_return;
    }
    m_shown = answer[0].toUInt();
}

QCoro::Task<> FreedesktopNotifications::cancelAll()
{
    if (m_shown == 0)
        co_return;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    // The id is cleared before the wait, so a second cancelAll() returns early and the id of a
    // show() finishing meanwhile is not wiped.
    close << std::exchange(m_shown, 0u);
    co_await m_bus.asyncCall(close);
}

void FreedesktopNotifications::onClosed(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    // The signal also reports other ids: with m_shown at 7, a closed 5 changes nothing.
    if (!arguments.isEmpty() && arguments[0].toUInt() == m_shown)
        m_shown = 0;
}

} // namespace ravo
