/*
 * Requests a node's connection profile and turns the outcome into a value, a message to the user
 * or an exception. The request runs inside the session guard, and capture puts what it throws into
 * an exception_ptr, so the failure is sorted by type after the await.
 */
#include "services/node_profile.h"

#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "rpc/node.h"
#include "services/guards.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/messenger.h"

namespace ravo {

namespace {

// Shows what a failed profile request means to the user; false for failures that are
// not the service's or the network's.
bool reportAcquireFailure(const std::exception_ptr &failure)
{
    // Rethrowing recovers the type behind the pointer, which must not be null:
    // std::rethrow_exception has no defined behaviour for that.
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        if (error.code() == -403)
            Messenger::show(QStringLiteral("無法連線，請檢查套餐權益"));
        else if (error.code() == -404)
            Messenger::show(QStringLiteral("線路不可用，請切換至其他線路"));
        else
            Messenger::showServiceError();
    } catch (const http::TransportError &) {
        Messenger::showNetworkError();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

QCoro::Task<std::optional<models::NodeAccess>> requestNodeProfile(Registry &registry, models::Node node)
{
    std::exception_ptr failure;
    std::optional<models::NodeAccess> access =
        co_await capture(sessionGuard(registry, rpc::NodeProxy(superio::dioOf(registry)).acquire(node.id(), node.nodeId())),
                         failure);
    // Without a failure the report is skipped, so an empty access is returned as it came.
    if (failure && !reportAcquireFailure(failure))
        std::rethrow_exception(failure);
    co_return access;
}

} // namespace ravo
