/*
 * Turns three signals of the connection service into desktop notifications. Each signal ends in
 * notify, which drops the notice when the switch is off, the facility is gone or the window is in
 * front. The switch lives in the settings, so enabled reads it afresh for every notice.
 */
#include "services/connection_notices.h"

#include "platform/facilities.h"
#include "services/connection_service.h"
#include "services/setting_service.h"
#include "util/spawn.h"

namespace ravo {

ConnectionNotices::ConnectionNotices(ConnectionService &connection, SettingService &settings,
                                     Notifications *notifications, std::function<bool()> windowInFront,
                                     QObject *parent)
    : QObject(parent), m_connection(connection), m_settings(settings), m_notifications(notifications),
      m_windowInFront(std::move(windowInFront))
{
    connect(&m_connection, &ConnectionService::connectionLost, this,
            [this](const QString &message) { notify(lostTitle, message); });
    connect(&m_connection, &ConnectionService::connectionRestored, this,
            [this] { notify(restoredTitle, currentNodeText + m_connection.nodeName()); });
    connect(&m_connection, &ConnectionService::connectFailed, this,
            [this](const QString &message) { notify(failedTitle, message); });
}

bool ConnectionNotices::available() const
{
    return !m_notifications.isNull();
}

bool ConnectionNotices::enabled() const
{
    // A setting never stored counts as on; without a facility the answer is off whatever is
    // stored.
    return m_notifications && m_settings.getBool(settingKey).value_or(true);
}

QCoro::Task<bool> ConnectionNotices::setEnabled(bool on)
{
    const bool value = on && m_notifications && co_await m_notifications->requestPermission();
    co_await m_settings.setBool(settingKey, value);
    // The pointer is tested again because the facility may have gone during the awaits above.
    if (!value && m_notifications)
        co_await m_notifications->cancelAll();
    co_return value;
}

QCoro::Task<> ConnectionNotices::cancelAll()
{
    if (m_notifications)
        co_await m_notifications->cancelAll();
}

void ConnectionNotices::notify(const QString &title, const QString &body)
{
    // enabled is also what guarantees a non-null facility for the call below. An empty
    // windowInFront counts as not in front.
    if (!enabled() || (m_windowInFront && m_windowInFront()))
        return;
    spawn(m_notifications->show(title, body), QStringLiteral("connection notice"));
}

} // namespace ravo
