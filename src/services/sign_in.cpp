/*
 * Signs a user in: makes sure the device has an identifier, awaits the caller's way of obtaining a
 * session, replaces the previous user's state and refreshes the profile. A missing identifier
 * comes back as a message text and success as none, while exceptions from the awaited calls pass
 * to the caller. Going to the home screen is a separate step that run does not take.
 */
#include "services/sign_in.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/session.h"
#include "rpc/user.h"
#include "services/guards.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "superio/transport.h"
#include "util/app_info.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

namespace ravo {

QCoro::Task<bool> SignIn::ensureDeviceId()
{
    AppInfo &app = AppInfo::instance();
    if (app.udid.isEmpty()) {
        const QString udid = co_await rpc::UserProxy(superio::dioOf(m_registry)).udid(app.fingerprint);
        co_await app.updateUdid(udid);
    }
    // Checked again because the identifier may still be empty after the request.
    co_return !app.udid.isEmpty();
}

QCoro::Task<> SignIn::takeOver(const models::Session &session)
{
    if (auto *vpn = m_registry.find<VpnService>(); vpn && !vpn->isStopped())
        co_await vpn->disconnect();
    m_registry.get<UserService>().reset();
    co_await m_registry.get<NodeService>().setCurrent(std::nullopt);
    // Set last, so the session changes only once the old connection, profile and node choice have
    // been dealt with.
    co_await m_registry.get<SessionService>().setToken(session.token, session.id);
}

QCoro::Task<> SignIn::refreshProfile()
{
    co_await m_registry.get<UserService>().updateInfo();
}

void SignIn::enterHome()
{
    cleanController(m_registry);
    m_registry.get<Navigator>().replaceAll(routes::home);
}

QCoro::Task<std::optional<QString>> SignIn::run(ObtainSession obtain, Profile profile)
{
    const bool identified = co_await ensureDeviceId();
    if (!identified) {
        // Without an identifier the service cannot bind a session to this device; going
        // on would land on /home signed out.
        qCWarning(lcApp) << "the service issued no device identifier";
        co_return Messenger::serviceErrorText;
    }
    // Obtained before anything is taken over: if this throws, the previous user's connection,
    // profile and node choice are still untouched.
    const models::Session session = co_await obtain();
    co_await takeOver(session);
    // An awaited refresh that fails makes run fail although the session is already set; a spawned
    // one lets run return without its outcome.
    if (profile == Profile::Awaited)
        co_await refreshProfile();
    else
        spawn(m_registry.get<UserService>().updateInfo(), QStringLiteral("profile refresh"));
    co_return std::nullopt;
}

} // namespace ravo
