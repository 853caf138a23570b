#include "services/system_tray_service.h"

#include "platform/facilities.h"
#include "services/connection_service.h"
#include "services/platform_channel_service.h"
#include "services/proxy_mode_choice.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/spawn.h"

namespace ravo {

namespace {
const QString hideKey = QStringLiteral("hide_app");
const QString showLabel = QStringLiteral("顯示");
const QString closeLabel = QStringLiteral("關閉");
// The entries of the menu that works the connection; without a connection only the last two.
enum MenuEntry { StateEntry, SwitchEntry, ModeSeparator, SmartEntry, GlobalEntry, WindowSeparator, ShowEntry, CloseEntry };
constexpr int windowEntriesOnly = ShowEntry;

SystemTray::MenuItem separator()
{
    SystemTray::MenuItem item;
    item.separator = true;
    return item;
}

SystemTray::MenuItem modeItem(const QString &label, bool checked)
{
    SystemTray::MenuItem item{label};
    item.checkable = true;
    item.checked = checked;
    return item;
}

// Thrown inside start's try block, so a platform without a tray takes the same path as a tray that
// failed to build.
std::runtime_error noTray()
{
    return std::runtime_error(std::string("此平台沒有系統匣"));
}
} // namespace

SystemTrayService::SystemTrayService(SystemTray *tray, SettingService &settings, PlatformChannelService &channel,
                                     ShowMessage showMessage, Connection connection, QObject *parent)
    : QObject(parent), m_tray(tray), m_settings(settings), m_channel(channel), m_showMessage(std::move(showMessage)),
      m_connection(connection)
{
    if (!m_connection.service || !m_connection.vpn)
        return;
    // The menu and the icon follow the connection even while no screen is shown.
    connect(m_connection.service, &ConnectionService::stateChanged, this, [this] {
        updateMenu();
        spawn(changeConnectColor(m_connection.service->state() == int(VpnService::ProxyState::connected)),
              QStringLiteral("tray icon"));
    });
    connect(m_connection.service, &ConnectionService::nodeChanged, this, &SystemTrayService::updateMenu);
    connect(m_connection.vpn, &VpnService::modeChanged, this, &SystemTrayService::updateMenu);
}

QList<SystemTray::MenuItem> SystemTrayService::menu() const
{
    const QList<SystemTray::MenuItem> window = {{showLabel}, {closeLabel}};
    if (!m_connection.service || !m_connection.vpn)
        return window;
    const int state = m_connection.service->state();
    const bool connected = state == int(VpnService::ProxyState::connected);
    const QString node = m_connection.service->nodeName();
    const bool smart = m_connection.vpn->smartMode();
    return QList<SystemTray::MenuItem>{
               {stateTexts.value(state) + (node.isEmpty() ? QString() : QStringLiteral(" · ") + node), false},
               // While a connect or a disconnect runs there is nothing to press.
               {connected || state == int(VpnService::ProxyState::disconnecting) ? disconnectLabel : connectLabel,
                state == int(VpnService::ProxyState::disconnected) || connected},
               separator(), modeItem(smartLabel, smart), modeItem(globalLabel, !smart), separator(),
           }
           + window;
}

void SystemTrayService::updateMenu()
{
    if (m_active)
        spawn(m_tray->setContextMenu(menu()), QStringLiteral("tray menu"));
}

SystemTrayService::~SystemTrayService() = default;

// Connected gives "assets/images/app_icon.png", disconnected gives
// "assets/images/app_icon_disc.png".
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
        co_await m_tray->setContextMenu(menu());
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
    // Without a connection the menu starts at "顯示".
    const int entry = m_connection.service && m_connection.vpn ? index : index + windowEntriesOnly;
    switch (entry) {
    case SwitchEntry: m_connection.service->toggle(); break;
    case SmartEntry:
    case GlobalEntry: {
        const bool smart = entry == SmartEntry;
        if (smart != m_connection.vpn->smartMode())
            chooseProxyMode(m_settings, *m_connection.vpn, smart ? proxy::ProxyMode::smart : proxy::ProxyMode::all);
        else
            updateMenu(); // the platform toggled the check mark itself: put it back
        break;
    }
    case ShowEntry: co_await showApp(); break;
    case CloseEntry:
        co_await m_channel.closeapp();
        co_await showApp();
        co_await closeApp();
        break;
    default: break;
    }
}

QCoro::Task<> SystemTrayService::showApp()
{
    if (m_active)
        co_await m_tray->showWindow();
}

QCoro::Task<> SystemTrayService::hideApp()
{
    // Needs both an icon and the setting: without an icon, a hidden window could not be brought
    // back from the tray.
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
    // Cleared before the wait, so a second call made meanwhile returns early and destroy runs
    // once.
    m_active = false;
    co_await m_tray->destroy();
}

QCoro::Task<> SystemTrayService::changeConnectColor(bool connected)
{
    if (connected == m_connected)
        co_return;
    // Recorded even without an icon, so connected() still follows the VPN state.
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
    // Captures nothing, because the coroutine can outlive this lambda; its parameters are kept in
    // its own frame. The new value is already in effect by now, and a failed write does not take
    // it back.
    auto store = [](SettingService &settings, bool value) -> QCoro::Task<> { co_await settings.setBool(hideKey, value); };
    spawn(store(m_settings, hide), QStringLiteral("store hide_app"));
}

} // namespace ravo
