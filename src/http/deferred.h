#pragma once
// A result that arrives later from a callback and that any number of coroutines can
// wait for (a shared future on the event loop). Waiters are resumed on a later
// event-loop turn, never inside the callback that settles the result, so code that
// settles from inside a protocol library callback does not re-enter it.
#include <QtGlobal> // before <coroutine>: moc cannot parse <concepts> unless Qt's headers came first

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace ravo::http {

// Resumes `handle` on a later turn of this thread's event loop. Handles queued in one turn
// share one posted event, in the order they were queued.
void resumeLater(std::coroutine_handle<> handle);

template<typename T>
class Deferred {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool settled = false;
    };

public:
    Deferred() : m_state(std::make_shared<State>()) {}

    bool isSettled() const { return m_state->settled; }

    void resolve(T value)
    {
        if (m_state->settled)
            return;
        m_state->value = std::move(value);
        settle();
    }

    void reject(std::exception_ptr error)
    {
        if (m_state->settled)
            return;
        m_state->error = std::move(error);
        settle();
    }

    template<typename E>
    void fail(E error) { reject(std::make_exception_ptr(std::move(error))); }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->settled; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void settle()
    {
        m_state->settled = true;
        auto waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
        for (auto handle : waiters)
            resumeLater(handle);
    }

    std::shared_ptr<State> m_state;
};

// For results that carry no value.
struct Done {};

} // namespace ravo::http
