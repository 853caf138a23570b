#pragma once
// Start an asynchronous task without waiting for it. The task stays alive until it
// finishes; its result is dropped and an exception that escapes it is logged instead of
// being lost.
//
// Work a QObject starts whose result only that object can use goes through spawnFor: the
// result reaches `then` only while the object still exists, so the task needs no check of
// its own after it waited.
#include "util/app_api.h"
#include "util/capture.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

namespace ravo {

namespace spawn_detail {
RAVO_APP_API void logEscaped(const QString &what, const std::exception_ptr &failure);

template<class T>
QCoro::Task<> logged(QCoro::Task<T> task, QString what)
{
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
