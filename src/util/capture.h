#pragma once
// Awaits a task and hands back its failure instead of throwing it, for coroutines that have
// something to do before the failure goes on:
//
//     std::exception_ptr failure;
//     const auto value = co_await capture(fetch(), failure);
//     ...
//     if (failure)
//         std::rethrow_exception(failure);
//
// The caller rethrows outside any catch block: g++ 12 loses exceptions thrown from a
// handler inside a coroutine. A task of T gives std::optional<T> (an optional stays one
// level deep; void gives std::optional<std::monostate>, set when the task ran through).
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace ravo {

namespace capture_detail {
template<class T>
struct Flat
{
    using type = std::optional<T>;
};
template<class T>
struct Flat<std::optional<T>>
{
    using type = std::optional<T>;
};
template<>
struct Flat<void>
{
    using type = std::optional<std::monostate>;
};
} // namespace capture_detail

template<class T>
using Captured = typename capture_detail::Flat<T>::type;

template<class T>
QCoro::Task<Captured<T>> capture(QCoro::Task<T> task, std::exception_ptr &failure)
{
    Captured<T> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result.emplace();
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return result;
}

} // namespace ravo
