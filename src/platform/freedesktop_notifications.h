#pragma once
// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus), which GNOME, KDE, XFCE and the stand-alone daemons all implement. There is
// no permission to ask: the app may notify when a service answers.
#include "util/app_api.h"
#include "platform/facilities.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace ravo {

class RAVO_APP_API FreedesktopNotifications final : public Notifications
{
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<> show(QString title, QString body) override;
    QCoro::Task<> cancelAll() override;

public slots:
    // The service's NotificationClosed signal (id, reason).
    void onClosed(const QDBusMessage &signal);

private:
    QDBusMessage call(const QString &method) const;

    QDBusConnection m_bus;
    // The notification still shown, replaced by the next one; 0 for none.
    uint m_shown = 0;
};

} // namespace ravo
