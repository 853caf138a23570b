#include "services/system_tray_service.h"

#include "platform/facilities.h"
#include "services/platform_channel_service.h"
#include "services/setting_service.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString hideKey = QStringLiteral("hide_app");
enum MenuEntry { ShowEntry = 0, CloseEntry = 1 };

QList<SystemTray::MenuItem> trayMenu()
{
    return {{QStringLiteral("顯示"), true}, {QStringLiteral("關閉"), true}};
}

std::runtime_error noTray()
{
    return std::runtime_error(std::string("此平台沒有系統匣"));
}
} // namespace

SystemTrayService::SystemTrayService(SystemTray *tray, SettingService &settings, PlatformChannelService &channel,
                                     ShowMessage showMessage, QObject *parent)
    : QObject(parent), m_tray(tray), m_settings(settings), m_channel(channel), m_showMessage(std::move(showMessage))
{
}

SystemTrayService::~SystemTrayService() = default;

QString SystemTrayService::iconAsset(bool connected)
{
    return QStringLiteral("assets/images/app_icon") + (connected ? QString() : QStringLiteral("_disc"))
           + QStringLiteral(".png");
}

void SystemTrayService::onInit()
{
    spawn(start(), QStringLiteral("tray start"));
}

void SystemTrayService::onClose()
{
    if (m_active)
        spawn(destroyTray(), QStringLiteral("tray destroy"));
}

QCoro::Task<> SystemTrayService::start()
{
    try {
        if (!m_tray)
            throw noTray();
        // A context click shows the menu the platform holds (setContextMenu), nothing here.
        connect(m_tray, &SystemTray::iconEvent, this, [this](const QString &kind) {
            if (kind == u"click")
                spawn(showApp(), QStringLiteral("tray click"));
        });
        connect(m_tray, &SystemTray::menuItemChosen, this,
                [this](int index) { spawn(onMenuItem(index), QStringLiteral("tray menu item")); });
        co_await m_tray->create(iconAsset(false));
        co_await m_tray->setContextMenu(trayMenu());
    } catch (const std::exception &e) {
        if (m_tray)
            disconnect(m_tray, nullptr, this, nullptr);
        if (m_showMessage)
            m_showMessage(QString::fromUtf8(e.what()));
        co_return;
    }
    m_active = true;
    m_hide = m_settings.getBool(hideKey).value_or(false);
    emit hideChanged();
}

QCoro::Task<> SystemTrayService::onMenuItem(int index)
{
    if (index == ShowEntry) {
        co_await showApp();
    } else if (index == CloseEntry) {
        co_await m_channel.closeapp();
        co_await showApp();
        co_await closeApp();
    }
}

QCoro::Task<> SystemTrayService::showApp()
{
    if (m_active)
        co_await m_tray->showWindow();
}

QCoro::Task<> SystemTrayService::hideApp()
{
    if (m_active && m_hide)
        co_await m_tray->hideWindow();
}

QCoro::Task<> SystemTrayService::closeApp()
{
    if (m_active)
        co_await m_tray->closeWindow();
}

QCoro::Task<> SystemTrayService::destroyTray()
{
    if (!m_active)
        co_return;
    m_active = false;
    co_await m_tray->destroy();
}

QCoro::Task<> SystemTrayService::changeConnectColor(bool connected)
{
    if (connected == m_connected)
        co_return;
    m_connected = connected;
    if (m_active)
        co_await m_tray->setIcon(iconAsset(connected));
}

void SystemTrayService::setHide(bool hide)
{
    if (hide == m_hide)
        return;
    m_hide = hide;
    emit hideChanged();
    auto store = [](SettingService &settings, bool value) -> QCoro::Task<> { co_await settings.setBool(hideKey, value); };
    spawn(store(m_settings, hide), QStringLiteral("store hide_app"));
}

} // namespace ravo
