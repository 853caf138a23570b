#pragma once
// Tells the user through the desktop's notifications what happened to the connection while
// the window is out of sight: it dropped, it came back, a connect failed (with its code).
// Only while the window is hidden or unfocused, and only while the connection-notification
// switch (setting conn_notification, on unless turned off) is on.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace ravo {

class ConnectionService;
class Notifications;
class SettingService;

class ConnectionNotices : public QObject
{
    Q_OBJECT
public:
    static inline const QString settingKey = QStringLiteral("conn_notification");
    static inline const QString lostTitle = QStringLiteral("VPN連線已中斷");
    static inline const QString restoredTitle = QStringLiteral("VPN連線已恢復");
    static inline const QString failedTitle = QStringLiteral("VPN連線失敗");
    static inline const QString currentNodeText = QStringLiteral("目前線路：");

    // `notifications` may be null (none on this platform): nothing is shown, the switch stays off.
    // `windowInFront`: the main window is shown and has the focus.
    ConnectionNotices(ConnectionService &connection, SettingService &settings, Notifications *notifications,
                      std::function<bool()> windowInFront, QObject *parent = nullptr);

    // The platform has notifications at all.
    bool available() const;
    bool enabled() const;
    // The switch: on asks the system first and stays off when refused; gives the stored value.
    QCoro::Task<bool> setEnabled(bool on);
    // Withdraws what is still shown.
    QCoro::Task<> cancelAll();

private:
    void notify(const QString &title, const QString &body);

    ConnectionService &m_connection;
    SettingService &m_settings;
    // The facility may go first when the app ends (the registry takes its objects apart in no
    // particular order).
    QPointer<Notifications> m_notifications;
    std::function<bool()> m_windowInFront;
};

} // namespace ravo
