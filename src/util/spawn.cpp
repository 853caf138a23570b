#include "util/spawn.h"

#include "util/logger.h"

#include <exception>

namespace ravo {

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "detached task" << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << "detached task" << what << "failed with an unknown error";
    }
}
} // namespace

void spawn(QCoro::Task<> task, QString what)
{
    // QCoro tasks start eagerly and keep their frame alive until completion even when the
    // Task object is dropped, so the guard only has to exist; nobody awaits it.
    auto running = guarded(std::move(task), std::move(what));
    Q_UNUSED(running);
}

} // namespace ravo
