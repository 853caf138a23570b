/*
 * Turns the settings screen's switches into calls on registered services and their signals into
 * property changes. The proxy mode, website shortcuts and live port are read from their services
 * on demand, while the connect-on-start flag, TUN flag and configured port are copied in the
 * constructor and then changed by the setters here. Several setters only spawn the store and
 * return before it completes. The login item and connection notices are optional: with a null
 * pointer the getters give false and the setter does nothing.
 */
#include "controllers/settings/settings_controller.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "platform/facilities.h"
#include "services/connection_notices.h"
#include "services/connection_settings.h"
#include "services/proxy_mode_choice.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "services/website_shortcuts.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

SettingsController::SettingsController(Registry &registry, QObject *parent)
    : QObject(parent),
      m_registry(registry),
      m_settings(registry.get<SettingService>()),
      m_vpn(registry.get<VpnService>()),
      m_website(registry.get<WebsiteShortcuts>()),
      m_loginItem(registry.find<LoginItem>()),
      m_notices(registry.find<ConnectionNotices>())
{
    m_connectOnStart = m_settings.getBool(connectOnStartKey).value_or(false);
    const ConnectionSettings stored(m_settings);
    m_wintunMode = stored.tunMode();
    m_socksPort = stored.socksPort();
    connect(&m_vpn, &VpnService::modeChanged, this, &SettingsController::proxyModeChanged);
    connect(&m_website, &WebsiteShortcuts::changed, this, &SettingsController::websiteNavChanged);
    connect(&m_website, &WebsiteShortcuts::changed, this, &SettingsController::websiteRowShownChanged);
    // The port text and the live flag share this notify signal, so a connect or disconnect
    // refreshes both; the next connection adds changes of the configured port.
    connect(&m_vpn, &VpnService::stateChanged, this, &SettingsController::socksPortTextChanged);
    connect(this, &SettingsController::socksPortChanged, this, &SettingsController::socksPortTextChanged);
}

bool SettingsController::smartMode() const
{
    return m_vpn.smartMode();
}

// With 1080 configured, a disconnected screen reads "1080" and a connected one whatever port the
// service reports; a configured 0 gives the automatic text.
QString SettingsController::socksPortText() const
{
    if (socksPortLive())
        return QString::number(m_vpn.socksPort());
    return m_socksPort > 0 ? QString::number(m_socksPort) : automaticPortText;
}

bool SettingsController::socksPortLive() const
{
    return m_vpn.isConnected();
}

// Passes on the opposite of the current mode and emits nothing itself: bindings refresh when the
// service's modeChanged is relayed.
void SettingsController::setProxyMode()
{
    chooseProxyMode(m_settings, m_vpn, smartMode() ? proxy::ProxyMode::all : proxy::ProxyMode::smart);
}

QCoro::Task<> SettingsController::setWintunMode(bool on)
{
    // The controller may be destroyed while the dialog or the store is awaited, so self is tested
    // after both waits before a member is touched.
    QPointer<SettingsController> self(this);
    if (on) {
        AppAlertDialog::Options question;
        question.title = tunQuestionTitle;
        question.okLabel = QStringLiteral("確定");
        question.cancelLabel = QStringLiteral("取消");
        const std::optional<bool> answer = co_await AppAlertDialog::show(tunQuestionText, std::move(question));
        // A dialog closed without an answer gives an empty optional, which differs from true and
        // so counts as a refusal.
        if (!self || answer != true)
            co_return;
    }
    co_await ConnectionSettings(m_settings).setTunMode(on);
    if (!self)
        co_return;
    m_vpn.notifyListeners();
    // The flag moves only after the store has completed, so a refused question leaves the property
    // as it was.
    if (m_wintunMode != on) {
        m_wintunMode = on;
        emit wintunModeChanged();
    }
}

void SettingsController::switchWintunMode(bool on)
{
    spawn(setWintunMode(on), QStringLiteral("TUN switch"));
}

bool SettingsController::websiteNav() const
{
    return m_website.userEnabled();
}

bool SettingsController::websiteRowShown() const
{
    return m_website.offered();
}

void SettingsController::setWebsiteNav(bool on)
{
    m_website.setUserEnabled(on);
}

// The store is started on every call, even for an unchanged port; the signal is kept for real
// changes.
void SettingsController::setSocksPort(int port)
{
    spawn(ConnectionSettings(m_settings).setSocksPort(port), QStringLiteral("store socks_port"));
    if (m_socksPort == port)
        return;
    m_socksPort = port;
    emit socksPortChanged();
}

bool SettingsController::launchAtLogin() const
{
    return m_loginItem && m_loginItem->isEnabled();
}

void SettingsController::setLaunchAtLogin(bool on)
{
    if (!m_loginItem || on == launchAtLogin())
        return;
    if (!m_loginItem->setEnabled(on))
        Messenger::show(loginItemFailedText);
    // Emitted after a failure too, so that a bound switch reads the system's real state again.
    emit launchAtLoginChanged();
}

void SettingsController::setConnectOnStart(bool on)
{
    // Settings and value are parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures would vanish with this local lambda when the method returns.
    auto store = [](SettingService &settings, bool value) -> QCoro::Task<> { co_await settings.setBool(connectOnStartKey, value); };
    spawn(store(m_settings, on), QStringLiteral("store auto_connect"));
    if (m_connectOnStart == on)
        return;
    m_connectOnStart = on;
    emit connectOnStartChanged();
}

bool SettingsController::notificationShown() const
{
    return m_notices && m_notices->available();
}

bool SettingsController::connNotification() const
{
    return m_notices && m_notices->enabled();
}

void SettingsController::setConnNotification(bool on)
{
    if (!m_notices)
        return;
    QPointer<SettingsController> self(this);
    auto apply = [](ConnectionNotices &notices, QPointer<SettingsController> self, bool on) -> QCoro::Task<> {
        co_await notices.setEnabled(on);
        // Sent whatever the outcome, so a switch the desktop refused falls back to what enabled()
        // says.
        if (self)
            emit self->connNotificationChanged();
    };
    spawn(apply(*m_notices, self, on), QStringLiteral("notification switch"));
}

void SettingsController::openSocksPort()
{
    open(routes::settingsSocksPort);
}

void SettingsController::openSmartUrl()
{
    open(routes::settingsSmartUrl);
}

void SettingsController::openProxyApp()
{
    open(routes::settingsProxyApp);
}

void SettingsController::open(const QString &route)
{
    m_registry.get<Navigator>().go(route);
}

} // namespace ravo
