#include "app/load_operation.h"

#include "http/transport_error.h"
#include "rpc/jrpc_error.h"
#include "services/guards.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>
#include <QTimer>

namespace ravo {

LoadOperation::LoadOperation(Registry &registry, QCoro::Task<std::optional<QVariant>> task, QObject *parent)
    : QObject(parent), m_registry(registry)
{
    spawn(run(std::move(task)), QStringLiteral("load"));
}

QCoro::Task<> LoadOperation::run(QCoro::Task<std::optional<QVariant>> task)
{
    QPointer<LoadOperation> self(this);
    Registry &registry = m_registry;
    std::optional<QVariant> value;
    std::exception_ptr failure;
    try {
        value = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = failure ? handleFailure(registry, failure) : (value ? QString() : unknownErrorText);
    if (!self)
        co_return;
    if (value && !failure) {
        m_status = Done;
        m_value = *value;
    } else {
        m_status = Failed;
        m_errorText = text;
    }
    emit changed();
}

QString LoadOperation::handleFailure(Registry &registry, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const http::TransportError &) {
        // After the error view is on screen.
        QTimer::singleShot(0, [] { Messenger::showNetworkError(); });
        return networkErrorText;
    } catch (const JrpcError &error) {
        if (error.code() != -401)
            return serviceErrorText;
        spawn(sessionLogout(registry), QStringLiteral("sign out: session expired"));
        return sessionExpiredText;
    } catch (...) {
        return unknownErrorText;
    }
}

} // namespace ravo
