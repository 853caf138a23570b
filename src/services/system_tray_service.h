#pragma once
// The tray icon: shows whether the VPN is connected, offers "顯示" and "關閉", and hides
// the window on minimise when hide-to-tray is on.
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

namespace ravo {

class PlatformChannelService;
class SettingService;
class SystemTray;

class SystemTrayService : public QObject, public RegistryHooks
{
    Q_OBJECT
    Q_PROPERTY(bool hide READ hide WRITE setHide NOTIFY hideChanged)
public:
    using ShowMessage = std::function<void(const QString &)>;

    // tray may be null (no tray facility on this platform): the service then has no icon.
    SystemTrayService(SystemTray *tray, SettingService &settings, PlatformChannelService &channel,
                      ShowMessage showMessage, QObject *parent = nullptr);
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
    bool hasTray() const { return m_active; }

    static QString iconAsset(bool connected);

signals:
    void hideChanged();

private:
    QCoro::Task<> onMenuItem(int index);

    SystemTray *m_tray;
    SettingService &m_settings;
    PlatformChannelService &m_channel;
    ShowMessage m_showMessage;
    bool m_active = false;
    bool m_connected = false;
    bool m_hide = false;
};

} // namespace ravo
