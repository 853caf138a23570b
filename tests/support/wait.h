#pragma once
// QCoro::waitFor never returns when the awaited task throws (its nested loop is never
// quit). ravo::test::wait runs the task in a nested loop and rethrows what it threw; a task
// still running after the limit ends the test program with a message instead of a silent hang.
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

#include <exception>
#include <optional>
#include <type_traits>

namespace ravo::test {

template<typename T>
T wait(QCoro::Task<T> task, std::chrono::seconds limit = std::chrono::seconds(120))
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limit, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !done)
            qFatal("test::wait: the awaited task did not finish within %lld s", static_cast<long long>(limit.count()));
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace ravo::test
