#include "superio/superio.h"

#include "http/client.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/fast_dio.h"
#include "superio/http.h"
#include "superio/logger.h"
#include "superio/secure_dio.h"
#include "util/spawn.h"

namespace ravo::superio {

namespace {
std::optional<QUrl> present(const QUrl &uri)
{
    return uri.isEmpty() ? std::nullopt : std::optional<QUrl>(uri);
}
} // namespace

Superio::Superio(Cache &cache, DNS &dns, HTTP &relay)
    : _cache(cache), _dns(dns), _relay(relay), _context{.dns = dns}
{
}

Superio::~Superio() = default;

QCoro::Task<> Superio::init(SuperioOptions options)
{
    _cache.init();
    _relay.setPort(HTTP::defaultPort);
    co_await _dns.load();
    // Forced, so a repeated init builds a new selector even when the options are equal.
    co_await update(std::move(options), true);
}

QCoro::Task<> Superio::update(SuperioOptions options, bool force)
{
    if (!force && _fastDio && options == _options)
        co_return;
    SuperioLogger::log(QStringLiteral("update options:"));
    SuperioLogger::log(QStringLiteral("baseUrls: ") + options.baseUrls.join(QStringLiteral(", ")));
    SuperioLogger::log(QStringLiteral("secureUri: ") + options.secureUri.toString());
    SuperioLogger::log(QStringLiteral("testPath: ") + options.testPath);
    SuperioLogger::log(QStringLiteral("duration: %1 ms").arg(options.duration.count()));

    QStringList domains;
    // A base URL without a scheme parses as a path and has no host, so it is skipped; two URLs on
    // one host give one entry.
    for (const QString &url : options.baseUrls) {
        const QString host = QUrl(url).host();
        if (!host.isEmpty() && !domains.contains(host))
            domains.append(host);
    }
    SuperioLogger::log(QStringLiteral("domains: ") + domains.join(QStringLiteral(", ")));
    // Not awaited: the selector is built without waiting for the lookups.
    spawn(_dns.prefetch(domains), QStringLiteral("dns prefetch"));

    auto callerCallback = options.onDioCreated;
    const QUrl secureUri = options.secureUri;
    // The callback captures copies, so a later update does not change what this selector's clients
    // are bound to.
    const SecureContext context = _context;
    _options = options.copyWith([callerCallback, secureUri, context](http::Client &client, bool isProbe) {
        secureDio(client, present(secureUri), context);
        if (callerCallback)
            callerCallback(client, isProbe);
    });
    _fastDio = std::make_shared<FastDio>(_options, _cache);
}

std::shared_ptr<http::Client> Superio::get()
{
    return _fastDio ? _fastDio->get() : nullptr;
}

QCoro::Task<> Superio::forceTest()
{
    if (_fastDio)
        co_await _fastDio->forceTest();
}

QCoro::Task<> Superio::clear()
{
    if (_fastDio)
        co_await _fastDio->clear();
    co_await _dns.clear();
}

QCoro::Task<std::optional<QString>> Superio::wrap(QString url)
{
    co_return co_await _relay.wrap(std::move(url));
}

http::Client &Superio::secure(http::Client &client)
{
    return secureDio(client, present(_options.secureUri), _context);
}

} // namespace ravo::superio
