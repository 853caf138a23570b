#include "superio/ravo_dio.h"

#include "core/preferences.h"
#include "http/client.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/fast_dio.h"
#include "superio/superio.h"
#include "util/spawn.h"
#include "util/url.h"

#include <QRegularExpression>

#include <vector>

namespace ravo {

namespace {

const QString apisKey = QStringLiteral("apis");
const QString secureUrlKey = QStringLiteral("secure_url");
// Where the service answers a health probe.
const QString healthPath = QStringLiteral("/api/status");

// Keeps the first occurrence, so the order of the list survives.
QStringList withoutDuplicates(const QStringList &list)
{
    QStringList unique;
    for (const QString &entry : list) {
        if (!unique.contains(entry))
            unique.append(entry);
    }
    return unique;
}

} // namespace

RavoDio::RavoDio(superio::Superio &superio) : _superio(superio), _apis(builtinApis()), _secureUri(builtinSecureUri()) {}

QStringList RavoDio::builtinApis()
{
    // The build option lists them separated by ';', which reaches the compiler as spaces.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return QString::fromUtf8(RAVO_API_BASE_URLS).split(separators, Qt::SkipEmptyParts);
}

QUrl RavoDio::builtinSecureUri()
{
    return QUrl(QString::fromUtf8(RAVO_SECURE_URL));
}

QStringList RavoDio::fromFirstHttpUrl(const QStringList &entries)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (isHttpUrl(entries[i]))
            return entries.mid(i);
    }
    return {};
}

superio::SuperioOptions RavoDio::buildOptions() const
{
    superio::SuperioOptions options;
    options.baseUrls = _apis;
    options.secureUri = _secureUri;
    options.testPath = healthPath;
    options.onDioCreated = [callback = _onClientCreated](http::Client &client, bool isProbe) {
        if (!isProbe && callback)
            callback(client);
    };
    return options;
}

std::optional<QUrl> RavoDio::healthUrl() const
{
    const superio::FastDio *selector = _superio.selector();
    std::optional<QString> base = selector ? selector->baseUrl() : std::nullopt;
    if (!base && !_apis.isEmpty())
        base = _apis.first();
    if (!base)
        return std::nullopt;
    QUrl url(*base);
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + healthPath);
    return url;
}

QCoro::Task<> RavoDio::init(Preferences &settings)
{
    _settings = &settings;
    _superio.cache().attach(&settings);

    const std::optional<QString> stored = settings.getString(apisKey);
    if (stored && !stored->isEmpty()) {
        const QStringList usable = fromFirstHttpUrl(stored->split(QLatin1Char(' ')));
        _apis = withoutDuplicates(usable.isEmpty() ? builtinApis() : usable);
    }
    const std::optional<QString> secureUrl = settings.getString(secureUrlKey);
    _secureUri = secureUrl && isSecureUrl(*secureUrl) ? QUrl(*secureUrl) : builtinSecureUri();

    co_await _superio.init(buildOptions());
}

QCoro::Task<> RavoDio::updateApis(QStringList apis, std::optional<QString> secureUrl)
{
    if (_settings) {
        if (apis.isEmpty())
            co_await _settings->remove(apisKey);
        else
            co_await _settings->setString(apisKey, apis.join(QLatin1Char(' ')));
        if (secureUrl)
            co_await _settings->setString(secureUrlKey, *secureUrl);
        else
            co_await _settings->remove(secureUrlKey);
    }
    _secureUri = secureUrl ? QUrl(*secureUrl) : builtinSecureUri();
    _apis = withoutDuplicates(apis.isEmpty() ? builtinApis() : apis);
    co_await _superio.update(buildOptions());

    QStringList hosts;
    for (const QString &url : builtinApis() + _apis)
        hosts.append(QUrl(url).host());
    spawn(warmUp(_superio.dns(), hosts), QStringLiteral("address warm-up"));
}

QCoro::Task<> RavoDio::warmUp(superio::DNS &dns, QStringList hosts)
{
    // Every lookup starts before the first wait: after it the warm-up touches neither this
    // object nor the resolver (its lookups keep their own state), so it may outlive both.
    // It used to ask one host after another through this object, which a test (or the app at
    // exit) might have destroyed by then.
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    for (const QString &host : hosts) {
        if (!host.isEmpty())
            lookups.push_back(dns.lookupAsync(host));
    }
    for (auto &lookup : lookups)
        co_await std::move(lookup);
}

QCoro::Task<> RavoDio::reset()
{
    // Cleared first, so the update below starts without the old state.
    co_await _superio.clear();
    co_await updateApis({}, std::nullopt);
}

QCoro::Task<> RavoDio::forceTest()
{
    co_await _superio.forceTest();
}

std::shared_ptr<http::Client> RavoDio::get()
{
    return _superio.get();
}

} // namespace ravo
