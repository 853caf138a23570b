#pragma once
// The short-lived response cache every API client carries. Replies answer equal calls
// for a while (maxAge) and stand in for calls that got no reply at all for longer
// (maxStale). Per-request controls travel in the request's extra map.
#include "http/interceptor.h"

#include <QElapsedTimer>
#include <QHash>

#include <chrono>

namespace ravo {
class RavoDio;
}

namespace ravo::rpc {

// Names of the per-request controls in Request::extra.
namespace cache_extra {
inline const QString noCache = QStringLiteral("noCache");           // bool: never store the reply
inline const QString maxAge = QStringLiteral("maxAge");             // milliseconds
inline const QString forceRefresh = QStringLiteral("forceRefresh"); // bool: always ask the service
inline const QString maxStale = QStringLiteral("maxStale");         // milliseconds
} // namespace cache_extra

class JrpcCacheItem {
public:
    JrpcCacheItem(http::Response response, std::chrono::milliseconds maxAge, std::chrono::milliseconds maxStale);

    const http::Response &response() const { return m_response; }
    bool expired() const { return age() >= m_maxAge; }
    bool staleExpired() const { return age() >= m_maxStale; }

private:
    std::chrono::milliseconds age() const { return std::chrono::milliseconds(m_stopwatch.elapsed()); }

    http::Response m_response;
    std::chrono::milliseconds m_maxAge;
    std::chrono::milliseconds m_maxStale;
    QElapsedTimer m_stopwatch;
};

class JrpcCacheInterceptor : public http::Interceptor {
public:
    static constexpr std::chrono::milliseconds kDefaultMaxAge = std::chrono::seconds(10);
    static constexpr std::chrono::milliseconds kDefaultMaxStale = std::chrono::seconds(600);

    explicit JrpcCacheInterceptor(std::chrono::milliseconds defaultMaxAge = kDefaultMaxAge,
                                  std::chrono::milliseconds defaultMaxStale = kDefaultMaxStale);

    // The full URI followed by the form body: equal calls of the same device and
    // session share one entry.
    static QString key(const http::Request &request);

    QCoro::Task<http::Step> onRequest(http::Request &request) override;
    QCoro::Task<http::Step> onResponse(http::Response &response) override;
    QCoro::Task<http::Step> onError(http::TransportError &error) override;

private:
    std::chrono::milliseconds m_defaultMaxAge;
    std::chrono::milliseconds m_defaultMaxStale;
    QHash<QString, JrpcCacheItem> m_items;
};

// Gives every API client the transport builds (not its probes) a fresh, empty cache,
// so a new base URL or a new selector never answers from another one's replies. Call
// once at start-up, before RavoDio::init.
void installResponseCache(RavoDio &dio);

} // namespace ravo::rpc
