#include "util/spawn.h"

#include "util/logger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QTimer>

namespace ravo {

namespace {

// The detached tasks running now on this thread, by name. Per thread: the relay's loops spawn
// tasks on their own threads (a shared count was a data race), and a thread can only let its
// own tasks run out.
QHash<QString, int> &running()
{
    static thread_local QHash<QString, int> tasks;
    return tasks;
}

} // namespace

namespace spawn_detail {

Running::Running(QString what) : m_what(std::move(what))
{
    ++running()[m_what];
}

Running::~Running()
{
    if (--running()[m_what] == 0)
        running().remove(m_what);
}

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

} // namespace spawn_detail

bool settleDetachedTasks(std::chrono::milliseconds patience)
{
    // One turn at least: the owners that went last may have left deletions and resumptions.
    const QDeadlineTimer deadline(patience);
    do {
        QEventLoop turn;
        QTimer::singleShot(std::chrono::milliseconds(10), &turn, &QEventLoop::quit);
        turn.exec();
        // Outside any event loop, deleteLater() only happens when asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (!running().isEmpty() && !deadline.hasExpired());
    if (running().isEmpty())
        return true;
    qCWarning(lcApp) << "detached tasks still running at exit:" << running().keys();
    return false;
}

} // namespace ravo
