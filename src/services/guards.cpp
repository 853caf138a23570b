#include "services/guards.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "services/connection_service.h"
#include "services/vpn_service.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QTimer>

namespace ravo {

namespace guard_detail {

bool handleRequestFailure(const std::exception_ptr &failure, bool silent)
{
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        qCWarning(lcApp).noquote() << "service refused:" << error.toString();
        if (!silent)
            Messenger::showServiceError();
        return true;
    } catch (const http::TransportError &error) {
        qCWarning(lcApp) << "network failure:" << error.what();
        if (!silent)
            Messenger::showNetworkError();
        return true;
    } catch (...) {
        return false;
    }
}

bool isSessionExpired(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        return error.code() == -401;
    } catch (...) {
        return false;
    }
}

QString currentToken(Registry &registry)
{
    const auto *session = registry.find<SessionService>();
    return session ? session->token() : QString();
}

} // namespace guard_detail

namespace {
// Several calls may learn of the expiry at once; one sign-out serves them all.
bool loggingOut = false;

struct LogoutInProgress
{
    LogoutInProgress() { loggingOut = true; }
    ~LogoutInProgress() { loggingOut = false; }
};
} // namespace

QCoro::Task<> sessionLogout(Registry &registry, bool silent, std::optional<QString> refused)
{
    // A call sent after the sign-out is refused for want of a session: there is none to
    // end, and the screen the user went on to (sign-in, recovery) stays. A call that carried
    // a session since replaced speaks of that one only.
    const SessionService &session = registry.get<SessionService>();
    if (loggingOut || !session.isLogged() || (refused && *refused != session.token()))
        co_return;
    const LogoutInProgress busy;
    qCInfo(lcApp) << "signing out";

    co_await registry.get<UserService>().forgetStoredPlan();
    co_await registry.get<SessionService>().clearToken();
    if (auto *connection = registry.find<ConnectionService>())
        connection->cancel();
    if (auto *vpn = registry.find<VpnService>(); vpn && !vpn->isStopped())
        co_await vpn->disconnect();
    co_await registry.get<NodeService>().setCurrent(std::nullopt);
    cleanController(registry);

    // After the caller's own step has finished with the old screens.
    QTimer::singleShot(0, &registry, [&registry, silent] {
        if (!silent)
            Messenger::show(QStringLiteral("登錄已失效"));
        if (auto *navigator = registry.find<Navigator>())
            navigator->replaceAll(routes::welcome);
    });
}

QString handleLoadFailure(Registry &registry, const std::exception_ptr &failure, std::optional<QString> token)
{
    if (!failure)
        return QStringLiteral("未知錯誤"); // a load that ended without its value
    try {
        std::rethrow_exception(failure);
    } catch (const http::TransportError &) {
        // After the error view is on screen.
        QTimer::singleShot(0, [] { Messenger::showNetworkError(); });
        return QStringLiteral("網路錯誤");
    } catch (const JrpcError &error) {
        if (error.code() != -401)
            return QStringLiteral("服務錯誤");
        spawn(sessionLogout(registry, false, std::move(token)), QStringLiteral("sign out: session expired"));
        return QStringLiteral("登錄過期");
    } catch (...) {
        return QStringLiteral("未知錯誤");
    }
}

void cleanController(Registry &registry)
{
    registry.dropRouteScope();
}

} // namespace ravo
