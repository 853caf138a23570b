#pragma once
// The tray icon: shows whether the VPN is connected; its menu shows the connection's state and
// node, connects and disconnects, switches the mode (智能代理 / 全局代理) and offers "顯示"
// and "關閉", following the connection live; it hides the window on minimise when
// hide-to-tray is on.
#include "core/registry.h"
#include "platform/facilities.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

namespace ravo {

class ConnectionService;
class PlatformChannelService;
class SettingService;
class VpnService;

// The connection the tray menu works; without one the menu has "顯示" and "關閉" only.
struct TrayConnection
{
    ConnectionService *service = nullptr;
    VpnService *vpn = nullptr;
};

class SystemTrayService : public QObject, public RegistryHooks
{
    Q_OBJECT
    Q_PROPERTY(bool hide READ hide WRITE setHide NOTIFY hideChanged)
public:
    using ShowMessage = std::function<void(const QString &)>;

    static inline const QStringList stateTexts = {QStringLiteral("未連線"), QStringLiteral("正在連線"),
                                                  QStringLiteral("已連線"), QStringLiteral("正在斷開")};

    using Connection = TrayConnection;

    // tray may be null (no tray facility on this platform): the service then has no icon.
    SystemTrayService(SystemTray *tray, SettingService &settings, PlatformChannelService &channel,
                      ShowMessage showMessage, Connection connection = {}, QObject *parent = nullptr);
    ~SystemTrayService() override;

    void onInit() override;
    void onClose() override;

    // Builds the icon and menu; a failure is shown once and leaves the service without icon.
    QCoro::Task<> start();

    QCoro::Task<> showApp();
    QCoro::Task<> hideApp();
    QCoro::Task<> closeApp();
    QCoro::Task<> destroyTray();
    QCoro::Task<> changeConnectColor(bool connected);

    bool hide() const { return m_hide; }
    void setHide(bool hide);
    bool connected() const { return m_connected; }

    static QString iconAsset(bool connected);
    static inline const QString connectLabel = QStringLiteral("連線");
    static inline const QString disconnectLabel = QStringLiteral("斷開連線");
    static inline const QString smartLabel = QStringLiteral("智能代理");
    static inline const QString globalLabel = QStringLiteral("全局代理");
    // The entries as the menu shows them now.
    QList<SystemTray::MenuItem> menu() const;

signals:
    void hideChanged();

private:
    QCoro::Task<> onMenuItem(int index);
    void updateMenu();

    SystemTray *m_tray;
    SettingService &m_settings;
    PlatformChannelService &m_channel;
    ShowMessage m_showMessage;
    Connection m_connection;
    bool m_active = false;
    bool m_connected = false;
    bool m_hide = false;
};

} // namespace ravo
