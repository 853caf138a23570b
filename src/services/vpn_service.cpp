/*
 * Passes calls on to one engine and turns the engine's state reports into the signals that the
 * screens follow. Reports enter through the listener given to the engine at construction, and its
 * messages, dialogs and lookups through the hooks. A disconnect asked for here is remembered until
 * the engine reports that it is down, which separates it from a connection that dropped by itself.
 * Without an engine, operations return false or do nothing, and the ports read 0.
 */
#include "services/vpn_service.h"

#include "core/registry.h"
#include "proxy/http_proxy.h"
#include "services/connection_settings.h"
#include "services/open_alert.h"
#include "services/platform_channel_service.h"
#include "services/setting_service.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

namespace {
// A connection that ended on its own without saying why (its profile ran out).
const QString droppedText = QStringLiteral("VPN連線已斷開");
} // namespace

VpnService::EngineFactory VpnService::defaultEngine()
{
    return [](proxy::StateListener listener, proxy::ProxyHooks hooks) {
        return std::make_unique<proxy::HttpProxy>(std::move(listener), std::move(hooks));
    };
}

VpnService::VpnService(Registry &registry, SettingService &settings, EngineFactory makeEngine, QObject *parent)
    : QObject(parent), m_registry(registry), m_settings(settings)
{
    m_tunMode = tunModeStored();
    m_mode = ConnectionSettings(settings).proxyMode();
    if (m_tunMode) {
        qCInfo(lcApp) << "TUN mode selected: no engine on this platform";
        return;
    }
    m_engine = makeEngine([this](ProxyState state) { onEngineState(state); }, hooks());
    // The service goes in as a parameter because a coroutine keeps its parameters but not the
    // captures of a temporary lambda.
    spawn([](VpnService *self) -> QCoro::Task<> { self->onEngineState(co_await self->m_engine->getState()); }(this),
          QStringLiteral("read the engine's state"));
}

// The engine is the last member, so it is destroyed first, while the fields its listener and hooks
// use still exist.
VpnService::~VpnService() = default;

proxy::ProxyHooks VpnService::hooks()
{
    proxy::ProxyHooks hooks;
    hooks.resourcePath = [this]() -> QCoro::Task<std::optional<QString>> {
        auto *channel = m_registry.find<PlatformChannelService>();
        if (!channel)
            co_return std::nullopt;
        co_return co_await channel->resourcePath();
    };
    hooks.showMessage = [this](const QString &text) { showEngineMessage(text); };
    hooks.tunnelRestored = [this] { emit tunnelRestored(); };
    hooks.healthUrl = [this] { return superio::dioOf(m_registry).healthUrl(); };
    hooks.showHelperMissing = [this] {
        AppAlertDialog::Options dialog;
        dialog.title = proxy::helperMissingTitle;
        dialog.okLabel = proxy::helperMissingConfirm;
        dialog.onOk = [this] {
            if (auto *channel = m_registry.find<PlatformChannelService>())
                spawn(channel->terminate(), QStringLiteral("terminate"));
        };
        openAlert(proxy::helperMissingText, std::move(dialog));
    };
    hooks.configuredSocksPort = [this] { return ConnectionSettings(m_settings).socksPort(); };
    return hooks;
}

bool VpnService::tunModeStored() const
{
    return ConnectionSettings(m_settings).tunMode();
}

int VpnService::socksPort() const
{
    return m_engine ? m_engine->socksPort() : 0;
}

int VpnService::httpPort() const
{
    return m_engine ? m_engine->httpPort() : 0;
}

QCoro::Task<bool> VpnService::prepare()
{
    if (!m_engine)
        co_return false;
    co_return co_await m_engine->prepare();
}

QCoro::Task<bool> VpnService::connect(QString profileText, ProxyMode mode)
{
    if (!m_engine)
        co_return false;
    co_return co_await m_engine->connect(std::move(profileText), mode);
}

QCoro::Task<bool> VpnService::disconnect()
{
    if (isStopped() || !m_engine)
        co_return false;
    // Marked before the engine is called, since its state reports can arrive during the wait. An
    // attempt still connecting needs no mark: its end never counts as a drop.
    if (isConnected())
        m_disconnectAsked = true;
    co_return co_await m_engine->disconnect();
}

QCoro::Task<bool> VpnService::reconnect()
{
    if (!isConnected())
        co_return false;
    const bool down = co_await disconnect();
    if (!down)
        co_return false;
    const bool prepared = co_await prepare();
    const std::optional<QString> profile = m_engine->profileUri();
    if (!prepared || !profile || profile->isEmpty())
        co_return false;
    // Uses the mode kept now, so a change made while the connection was down takes effect here.
    co_return co_await connect(*profile, m_mode);
}

QCoro::Task<> VpnService::proxyMode(ProxyMode mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    // Runs even when the mode is unchanged, so repeating a mode hands it to the engine again.
    if (!isStopped() && m_engine)
        co_await m_engine->setMode(mode);
}

QCoro::Task<bool> VpnService::resetSmartMode()
{
    if (!isConnected() || m_mode != ProxyMode::smart)
        co_return false;
    // The detour makes two real mode changes, so modeChanged fires twice and smartMode is briefly
    // false.
    co_await proxyMode(ProxyMode::all);
    co_await proxyMode(ProxyMode::smart);
    co_return true;
}

QCoro::Task<> VpnService::repairAfterCrash()
{
    if (m_engine)
        co_await m_engine->repairAfterCrash();
}

void VpnService::onEngineState(ProxyState state)
{
    // Relies on the enum's order: values past disconnecting count as disconnected.
    if (int(state) > int(ProxyState::disconnecting))
        state = ProxyState::disconnected;
    if (state == m_state)
        return;
    // Must be read before m_state is overwritten. Going from connecting to disconnected is a
    // failed attempt, not a drop.
    const bool wasUp = m_state == ProxyState::connected || m_state == ProxyState::disconnecting;
    m_state = state;
    if (state == ProxyState::connecting || state == ProxyState::connected) {
        m_disconnectAsked = false; // a new connection: whatever was asked is over
        m_dropMessage.clear();
    }
    if (state == ProxyState::disconnected) {
        const bool asked = std::exchange(m_disconnectAsked, false);
        // If "A" was the last message while connected and nobody asked to disconnect, the signal
        // carries "A"; with no message it carries droppedText. m_state is already disconnected
        // when receivers run.
        if (wasUp && !asked)
            emit connectionDropped(m_dropMessage.isEmpty() ? droppedText : m_dropMessage);
    }
    emit stateChanged();
}

void VpnService::showEngineMessage(const QString &text)
{
    // Messages from a failed connection attempt are shown but not kept as a drop reason.
    if (m_state == ProxyState::connected || m_state == ProxyState::disconnecting)
        m_dropMessage = text;
    Messenger::show(text);
}

} // namespace ravo
