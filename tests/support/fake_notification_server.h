#pragma once
// org.freedesktop.Notifications as a desktop serves it, on a test's private bus: it records
// what it was asked to show and to close.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace ravo::test {

class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        uint id;
        uint replaces;
        QString appName, icon, summary, body;
        QVariantMap hints;
    };

    // Serves under the well-known name on `bus`.
    explicit FakeNotificationServer(QDBusConnection bus);

    QList<Shown> shown;
    QList<uint> closed;
    // The user dismissing a notification: the service tells the app.
    void dismiss(uint id);

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

signals:
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_next = 1;
};

} // namespace ravo::test
