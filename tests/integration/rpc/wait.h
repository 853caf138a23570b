#pragma once
// Blocking wait for a task that may throw. QCoro 0.8's waitFor never returns when the
// task fails, so the failure is caught inside a coroutine and rethrown here.
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace ravo::testing {

namespace detail {
template<class T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr &error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> settle(QCoro::Task<> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

template<class T>
T waitOrThrow(QCoro::Task<T> task)
{
    std::exception_ptr error;
    auto result = QCoro::waitFor(detail::settle(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace ravo::testing
