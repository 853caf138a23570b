/*
 * Keeps replies in memory and serves them at two ages: onRequest answers with one younger than its
 * maxAge, and onError with one younger than its maxStale. onResponse fills the shared map,
 * replacing an older reply to the same call. An entry past maxAge stays there because onError may
 * still need it.
 */
#include "rpc/cache.h"

#include "http/client.h"
#include "superio/ravo_dio.h"

namespace ravo::rpc {

namespace {

using std::chrono::milliseconds;

bool flag(const QVariantMap &extra, const QString &name)
{
    return extra.value(name).toBool();
}

milliseconds span(const QVariantMap &extra, const QString &name, milliseconds fallback)
{
    const QVariant value = extra.value(name);
    // An explicit 0 is kept rather than replaced by the fallback, and the item then counts as
    // expired at once.
    return value.isValid() ? milliseconds(value.toLongLong()) : fallback;
}

} // namespace

JrpcCacheItem::JrpcCacheItem(http::Response response, milliseconds maxAge, milliseconds maxStale)
    : m_response(std::move(response)), m_maxAge(maxAge), m_maxStale(maxStale)
{
    m_stopwatch.start();
}

JrpcCacheInterceptor::JrpcCacheInterceptor(milliseconds defaultMaxAge, milliseconds defaultMaxStale)
    : m_defaultMaxAge(defaultMaxAge), m_defaultMaxStale(defaultMaxStale)
{
}

QString JrpcCacheInterceptor::key(const http::Request &request)
{
    // A fully encoded URL holds no raw space, so the space marks clearly where the body begins.
    return request.url.toString(QUrl::FullyEncoded) + u' ' + QString::fromUtf8(request.data);
}

QCoro::Task<http::Step> JrpcCacheInterceptor::onRequest(http::Request &request)
{
    // forceRefresh skips only this lookup; the new reply is still stored and onError may still use
    // an old one.
    if (!flag(request.extra, cache_extra::forceRefresh)) {
        const auto item = m_items.constFind(key(request));
        if (item != m_items.cend() && !item->expired())
            co_return item->response();
    }
    co_return http::Next{};
}

QCoro::Task<http::Step> JrpcCacheInterceptor::onResponse(http::Response &response)
{
    const QVariantMap &extra = response.request.extra;
    if (response.statusCode == 200 && !flag(extra, cache_extra::noCache)) {
        m_items.insert(key(response.request),
                      JrpcCacheItem(response, span(extra, cache_extra::maxAge, m_defaultMaxAge),
                                    span(extra, cache_extra::maxStale, m_defaultMaxStale)));
    }
    co_return http::Next{};
}

QCoro::Task<http::Step> JrpcCacheInterceptor::onError(http::TransportError &error)
{
    // Only a call that got no reply at all may fall back on an older one. A cancelled
    // call is the caller giving up, so it must fail as such rather than succeed.
    using Kind = http::TransportError::Kind;
    if (error.kind() != Kind::BadResponse && error.kind() != Kind::Cancelled) {
        const auto item = m_items.constFind(key(error.request()));
        // With the defaults of 10 and 600 seconds, a 30-second-old reply is passed over by
        // onRequest but answers here.
        if (item != m_items.cend() && !item->staleExpired())
            co_return item->response();
    }
    co_return http::Next{};
}

void installResponseCache(RavoDio &dio)
{
    dio.setOnClientCreated([](http::Client &client) { client.addInterceptor(std::make_shared<JrpcCacheInterceptor>()); });
}

} // namespace ravo::rpc
