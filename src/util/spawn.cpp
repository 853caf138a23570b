/*
 * Logs the exception that ended a detached task, rethrowing it to recover its type; the pointer
 * must hold one, as rethrowing null is undefined.
 */
#include "util/spawn.h"

#include "util/logger.h"

namespace ravo::spawn_detail {

void logEscaped(const QString &what, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "detached task" << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << "detached task" << what << "failed with an unknown error";
    }
}

} // namespace ravo::spawn_detail
