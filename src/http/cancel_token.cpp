/*
 * Runs registered listeners once, on the first cancel; later calls change neither the state nor
 * the reason.
 */
#include "http/cancel_token.h"

namespace ravo::http {

void CancelToken::cancel(std::optional<QString> reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_reason = std::move(reason);
    // Moved out first, so a listener that adds or removes listeners cannot disturb the loop.
    auto listeners = std::move(m_listeners);
    m_listeners.clear();
    for (auto &[id, listener] : listeners)
        listener();
}

int CancelToken::addListener(std::function<void()> listener)
{
    const int id = m_nextId++;
    if (!m_cancelled)
        m_listeners.emplace(id, std::move(listener));
    // A cancelled token still hands out an id; removing it later finds nothing and does no harm.
    return id;
}

void CancelToken::removeListener(int id)
{
    m_listeners.erase(id);
}

CancelSubscription::CancelSubscription(std::shared_ptr<CancelToken> token, std::function<void()> listener)
    : m_token(std::move(token))
{
    if (m_token)
        m_id = m_token->addListener(std::move(listener));
}

CancelSubscription::~CancelSubscription()
{
    if (m_token)
        m_token->removeListener(m_id);
}

} // namespace ravo::http
