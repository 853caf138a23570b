/*
 * Awaits one task and turns its outcome, whether a value, an empty result or an exception, into a
 * final status announced once through changed().
 */
#include "app/load_operation.h"

#include "services/guards.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

LoadOperation::LoadOperation(Registry &registry, QCoro::Task<std::optional<QVariant>> task, QObject *parent)
    : QObject(parent), m_registry(registry)
{
    spawn(run(std::move(task)), QStringLiteral("load"));
}

QCoro::Task<> LoadOperation::run(QCoro::Task<std::optional<QVariant>> task)
{
    QPointer<LoadOperation> self(this);
    // Fetched before the await because this object may be destroyed meanwhile; the failure text
    // still needs the registry then, while members wait for the check of self.
    Registry &registry = m_registry;
    std::optional<QVariant> value;
    std::exception_ptr failure;
    try {
        value = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = value && !failure ? QString() : loadFailureText(registry, failure);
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

} // namespace ravo
