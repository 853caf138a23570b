/*
 * Replaces a screen's load with a new one, wrapping its bool task as the QVariant task that
 * LoadOperation takes.
 */
#include "controllers/common/screen_load.h"

#include "controllers/common/load_operation.h"

namespace ravo {

namespace {
// Even false becomes a value, so the operation then ends as Done, not Failed.
QCoro::Task<std::optional<QVariant>> asValue(QCoro::Task<bool> task)
{
    co_return QVariant(co_await std::move(task));
}
} // namespace

LoadOperation *restartLoad(QPointer<LoadOperation> &current, Registry &registry, QCoro::Task<bool> task,
                           QObject *owner)
{
    if (current)
        current->deleteLater();
    current = new LoadOperation(registry, asValue(std::move(task)), owner);
    return current;
}

} // namespace ravo
