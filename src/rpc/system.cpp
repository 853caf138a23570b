#include "rpc/system.h"

#include "rpc/result.h"

namespace ravo::rpc {

namespace {
// Shared by config and support; cacheExtra passes it on as 60000 milliseconds.
constexpr std::chrono::milliseconds kConfigMaxAge = std::chrono::seconds(60);
}

SystemProxy::SystemProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("system")) {}

QCoro::Task<std::optional<models::UpdateOffer>> SystemProxy::checkVersion() const
{
    return mapResult(call(QStringLiteral("check_version"), {.noCache = true}),
                     [](const QJsonValue &result) -> std::optional<models::UpdateOffer> {
                         // Only null means no offer. Unlike in NodeProxy::recommended, an empty
                         // object is still read as a record.
                         if (result.isNull())
                             return std::nullopt;
                         return models::UpdateOffer::fromJson(result, QStringLiteral("system.check_version"));
                     });
}

QCoro::Task<models::ServiceConfig> SystemProxy::config() const
{
    return mapResult(call(QStringLiteral("config"), {.maxAge = kConfigMaxAge}),
                     record<models::ServiceConfig>(QStringLiteral("system.config")));
}

QCoro::Task<models::SupportInfo> SystemProxy::support() const
{
    return mapResult(call(QStringLiteral("support"), {.maxAge = kConfigMaxAge}),
                     record<models::SupportInfo>(QStringLiteral("system.support")));
}

QCoro::Task<> SystemProxy::supportTest(int test, std::shared_ptr<http::CancelToken> cancelToken) const
{
    // ignoreResult drops the answer, but a failed call still throws through the awaited task. The
    // 8-second limit is set for sending and for receiving separately.
    return ignoreResult(call(QStringLiteral("support"), {.params = Params{{QStringLiteral("test"), test}},
                                                         .forceRefresh = true,
                                                         .cancelToken = std::move(cancelToken),
                                                         .sendTimeout = kSupportTestTimeout,
                                                         .recvTimeout = kSupportTestTimeout}));
}

QCoro::Task<QList<models::HelpInfo>> SystemProxy::helps() const
{
    return mapResult(call(QStringLiteral("helps")), records<models::HelpInfo>(QStringLiteral("system.helps")));
}

QCoro::Task<QList<models::Banner>> SystemProxy::ads() const
{
    // An empty Params is not the same as none: it sends an empty form body with its content type,
    // whereas helps sends neither.
    return mapResult(call(QStringLiteral("ads"), {.params = Params(), .forceRefresh = true}),
                     records<models::Banner>(QStringLiteral("system.ads")));
}

QCoro::Task<QList<models::Website>> SystemProxy::websites() const
{
    return mapResult(call(QStringLiteral("websites"), {.params = Params(), .forceRefresh = false}),
                     records<models::Website>(QStringLiteral("system.websites")));
}

} // namespace ravo::rpc
