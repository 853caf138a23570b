#include "http/cancel_token.h"

namespace ravo::http {

void CancelToken::cancel(std::optional<QString> reason)
{
    if (_cancelled)
        return;
    _cancelled = true;
    _reason = std::move(reason);
    auto listeners = std::move(_listeners);
    _listeners.clear();
    for (auto &[id, listener] : listeners)
        listener();
}

int CancelToken::addListener(std::function<void()> listener)
{
    const int id = _nextId++;
    if (!_cancelled)
        _listeners.emplace(id, std::move(listener));
    return id;
}

void CancelToken::removeListener(int id)
{
    _listeners.erase(id);
}

CancelSubscription::CancelSubscription(std::shared_ptr<CancelToken> token, std::function<void()> listener)
    : _token(std::move(token))
{
    if (_token)
        _id = _token->addListener(std::move(listener));
}

CancelSubscription::~CancelSubscription()
{
    if (_token)
        _token->removeListener(_id);
}

} // namespace ravo::http
