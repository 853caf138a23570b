#pragma once
// Wrappers around service calls. requestGuard turns the two common failures into their
// standard messages; sessionGuard turns an expired session (-401) into a clean sign-out
// that ends on the welcome screen. Both complete with none after a failure they handled:
//
//     auto plans = co_await requestGuard(sessionGuard(registry, user.updatePlans()));
//
// A task of T gives std::optional<T> (an optional stays one level deep; void gives
// std::optional<std::monostate>, true when the action ran through).
#include "util/capture.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace ravo {

class Registry;

namespace guard_detail {
// Shows the message for a service refusal or a transport failure (unless silent);
// false for any other failure.
bool handleRequestFailure(const std::exception_ptr &failure, bool silent);
bool isSessionExpired(const std::exception_ptr &failure);
// The token calls carry right now.
QString currentToken(Registry &registry);
} // namespace guard_detail

template<class T>
using Guarded = Captured<T>;

// The action's result; none after a JrpcError ("服務錯誤，請稍候再試") or a transport
// failure (the network notice with "診斷"), shown unless `silent`. Other failures pass on.
template<class T>
QCoro::Task<Guarded<T>> requestGuard(QCoro::Task<T> action, bool silent = false)
{
    std::exception_ptr failure;
    Guarded<T> result = co_await capture(std::move(action), failure);
    if (failure && !guard_detail::handleRequestFailure(failure, silent))
        std::rethrow_exception(failure);
    co_return result;
}

// Signs out. With `refused` (the token a refused call carried) only while that session is
// still the one signed in: a password change or a new sign-in already replaced it otherwise.
QCoro::Task<> sessionLogout(Registry &registry, bool silent = false, std::optional<QString> refused = std::nullopt);

// The action's result; none after the service declared the session expired (-401),
// which signs out. Every other failure, other JrpcErrors included, passes on.
template<class T>
QCoro::Task<Guarded<T>> sessionGuard(Registry &registry, QCoro::Task<T> action)
{
    // The action started before this frame did: its calls carry this token.
    const QString token = guard_detail::currentToken(registry);
    std::exception_ptr failure;
    Guarded<T> result = co_await capture(std::move(action), failure);
    if (failure) {
        if (!guard_detail::isSessionExpired(failure))
            std::rethrow_exception(failure);
        co_await sessionLogout(registry, false, token);
    }
    co_return result;
}

// Handles a failed load: starts what follows it (the network notice after this frame, or
// the sign-out of an expired session) and gives the text its loading view shows ("網路錯誤",
// "登錄過期", "服務錯誤", "未知錯誤").
QString handleLoadFailure(Registry &registry, const std::exception_ptr &failure,
                          std::optional<QString> token = std::nullopt);

// Removes every controller the routes bound, the kept ones of /home among them, so that
// the next account's screens start fresh.
void cleanController(Registry &registry);

} // namespace ravo
