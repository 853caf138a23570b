#pragma once
// Behind the settings screen ("應用設置"): the proxy mode, the TUN switch, the website
// shortcuts and the user's SOCKS5 port, each stored as it changes. Created by /home and kept
// until sign-out.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class ConnectionNotices;
class LoginItem;
class Registry;
class SettingService;
class VpnService;
class WebsiteShortcuts;

class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /home route")
    Q_PROPERTY(bool smartMode READ smartMode NOTIFY proxyModeChanged)
    Q_PROPERTY(bool wintunMode READ wintunMode NOTIFY wintunModeChanged)
    Q_PROPERTY(bool websiteNav READ websiteNav NOTIFY websiteNavChanged)
    Q_PROPERTY(bool websiteRowShown READ websiteRowShown NOTIFY websiteRowShownChanged)
    Q_PROPERTY(int socksPort READ socksPort NOTIFY socksPortChanged)
    Q_PROPERTY(QString socksPortText READ socksPortText NOTIFY socksPortTextChanged)
    Q_PROPERTY(bool socksPortLive READ socksPortLive NOTIFY socksPortTextChanged)
    // Start at login: the row shows where the platform offers it.
    Q_PROPERTY(bool loginItemShown READ loginItemShown CONSTANT)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool connectOnStart READ connectOnStart NOTIFY connectOnStartChanged)
    // "連線狀態": notifications of the connection, where the desktop has them.
    Q_PROPERTY(bool notificationShown READ notificationShown CONSTANT)
    Q_PROPERTY(bool connNotification READ connNotification NOTIFY connNotificationChanged)
public:
    static inline const QString tunQuestionTitle = QStringLiteral("開啟此實驗性功能？");
    static inline const QString tunQuestionText =
        QStringLiteral("開啟此功能可能會影響應用的穩定性，如遇到問題，可嘗試關閉此功能");
    static inline const QString automaticPortText = QStringLiteral("自動");
    static inline const QString connectOnStartKey = QStringLiteral("auto_connect");
    static inline const QString loginItemFailedText = QStringLiteral("無法設定開機啟動");

    explicit SettingsController(Registry &registry, QObject *parent = nullptr);

    // The mode of the next connect, and of the live one (the connection service keeps it).
    bool smartMode() const;
    bool wintunMode() const { return m_wintunMode; }
    bool websiteNav() const;
    // The row shows only when the service's configuration offers websites.
    bool websiteRowShown() const;
    // 0: chosen automatically at each connect.
    int socksPort() const { return m_socksPort; }
    // While connected the port in use, otherwise the configured one or "自動".
    QString socksPortText() const;
    bool socksPortLive() const;

    // Smart becomes global and global smart; applied at once to a live connection.
    Q_INVOKABLE void setProxyMode();
    // Switching on asks first; completes when stored (or refused).
    QCoro::Task<> setWintunMode(bool on);
    Q_INVOKABLE void switchWintunMode(bool on);
    Q_INVOKABLE void setWebsiteNav(bool on);
    // Stores the port (0 automatic); the next connect uses it.
    void setSocksPort(int port);

    bool loginItemShown() const { return m_loginItem != nullptr; }
    bool launchAtLogin() const;
    // Writes or removes the system's entry; a failure is shown and the switch stays.
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    // Stored as auto_connect; read when the app starts.
    bool connectOnStart() const { return m_connectOnStart; }
    Q_INVOKABLE void setConnectOnStart(bool on);
    bool notificationShown() const;
    bool connNotification() const;
    // On asks the desktop first and stays off when refused; off withdraws what is shown.
    Q_INVOKABLE void setConnNotification(bool on);

    Q_INVOKABLE void openSocksPort();
    Q_INVOKABLE void openSmartUrl();
    Q_INVOKABLE void openProxyApp();

signals:
    void proxyModeChanged();
    void wintunModeChanged();
    void websiteNavChanged();
    void websiteRowShownChanged();
    void socksPortChanged();
    void socksPortTextChanged();
    void launchAtLoginChanged();
    void connectOnStartChanged();
    void connNotificationChanged();

private:
    void open(const QString &route);

    Registry &m_registry;
    SettingService &m_settings;
    VpnService &m_vpn;
    WebsiteShortcuts &m_website;
    LoginItem *m_loginItem;
    ConnectionNotices *m_notices;
    bool m_connectOnStart = false;
    bool m_wintunMode = false;
    int m_socksPort = 0;
};

} // namespace ravo
