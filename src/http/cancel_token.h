#pragma once
// A cancellation token shared by the caller and the requests it starts. Cancelling fails
// every request that carries the token, now and later, with a cancel error carrying the
// reason.
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ravo::http {

class CancelToken {
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

    void cancel(std::optional<QString> reason = std::nullopt);
    bool isCancelled() const { return m_cancelled; }
    const std::optional<QString> &reason() const { return m_reason; }

    // Runs `listener` once when the token is cancelled later; a token that is already
    // cancelled never calls it (check isCancelled() first). Returns an id for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

private:
    bool m_cancelled = false;
    std::optional<QString> m_reason;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextId = 1;
};

// Removes its listener from the token when it goes out of scope.
class CancelSubscription {
public:
    CancelSubscription() = default;
    CancelSubscription(std::shared_ptr<CancelToken> token, std::function<void()> listener);
    CancelSubscription(const CancelSubscription &) = delete;
    CancelSubscription &operator=(const CancelSubscription &) = delete;
    ~CancelSubscription();

private:
    std::shared_ptr<CancelToken> m_token;
    int m_id = 0;
};

} // namespace ravo::http
