#pragma once
// Start an asynchronous task without waiting for it. The task stays alive until it
// finishes; its result is dropped and an exception that escapes it is logged instead of
// being lost.
//
// Nothing can end a suspended task from outside (a destroyed frame leaves the task it awaits
// running, which would resume it later), so the owners of what tasks wait for finish those
// waits when they go (the navigator closes its routes, a server its requests), and the
// program lets the tasks run out before it ends: settleDetachedTasks.
//
// Work a QObject starts whose result only that object can use goes through spawnFor: the
// result reaches `then` only while the object still exists, so the task needs no check of
// its own after it waited.
#include "util/app_api.h"
#include "util/capture.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

namespace ravo {

namespace spawn_detail {
RAVO_APP_API void logEscaped(const QString &what, const std::exception_ptr &failure);

// Counts a detached task, by name, while it runs.
class RAVO_APP_API Running
{
public:
    explicit Running(QString what);
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    QString m_what;
};

template<class T>
QCoro::Task<> logged(QCoro::Task<T> task, QString what)
{
    const Running running(what);
    std::exception_ptr failure;
    co_await capture(std::move(task), failure);
    if (failure)
        logEscaped(what, failure);
}
} // namespace spawn_detail

template<class T>
void spawn(QCoro::Task<T> task, QString what = {})
{
    // QCoro tasks start eagerly and keep their frame alive until completion even when the
    // Task object is dropped, so the guard only has to exist; nobody awaits it.
    auto running = spawn_detail::logged(std::move(task), std::move(what));
    Q_UNUSED(running);
}

// At the end of a program, once its owners are gone: runs the event loop until every detached
// task of this thread has ended or `patience` has passed; those still running are logged by name. True when
// none is left.
bool settleDetachedTasks(std::chrono::milliseconds patience);

// Awaits `task` on behalf of `owner`, then calls then(*owner, result) (then(*owner) for a
// task without a result), unless the owner is gone by then: the result is dropped. A
// failure of the task passes on and `then` is not called.
template<class Owner, class T, class Then>
QCoro::Task<> forOwner(Owner *owner, QCoro::Task<T> task, Then then)
{
    const QPointer<Owner> alive(owner);
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (alive)
            std::invoke(then, *alive);
    } else {
        T result = co_await std::move(task);
        if (alive)
            std::invoke(then, *alive, std::move(result));
    }
}

// forOwner started without waiting (see spawn).
template<class Owner, class T, class Then>
void spawnFor(Owner *owner, QCoro::Task<T> task, Then then, QString what = {})
{
    spawn(forOwner(owner, std::move(task), std::move(then)), std::move(what));
}

} // namespace ravo
