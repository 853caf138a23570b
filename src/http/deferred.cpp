#include "http/deferred.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <vector>

namespace ravo::http {

namespace {
// Posting an event wakes the event loop through a system call; many streams finishing in
// one read would otherwise post one each.
std::vector<std::coroutine_handle<>> queued; // the application thread's

void resumeQueued()
{
    const std::vector<std::coroutine_handle<>> handles = std::exchange(queued, {});
    for (std::coroutine_handle<> handle : handles)
        handle.resume();
}
} // namespace

void resumeLater(std::coroutine_handle<> handle)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Waiters always resume on the application thread, whichever thread settles.
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
        return;
    }
    queued.push_back(handle);
    if (queued.size() == 1)
        QMetaObject::invokeMethod(app, &resumeQueued, Qt::QueuedConnection);
}

} // namespace ravo::http
