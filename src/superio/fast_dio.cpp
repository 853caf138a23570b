#include "superio/fast_dio.h"

#include "http/client.h"
#include "http/deferred.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/logger.h"
#include "util/spawn.h"

#include <QCoroTimer>

namespace ravo::superio {

namespace {

std::shared_ptr<const http::Options> withDefaults(std::shared_ptr<const http::Options> given,
                                                  std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    http::Options filled = given ? *given : http::Options{};
    if (!filled.connectTimeout)
        filled.connectTimeout = connect;
    if (!filled.receiveTimeout)
        filled.receiveTimeout = receive;
    return std::make_shared<const http::Options>(std::move(filled));
}

std::shared_ptr<http::Client> plainClient(const QString &baseUrl, std::shared_ptr<const http::Options> options, bool)
{
    http::Options copy = *options;
    copy.baseUrl = baseUrl;
    return std::make_shared<http::Client>(std::move(copy));
}

// One probe. A healthy URL completes at once; a failing one only after the extra wait,
// so any healthy URL beats every failing one.
QCoro::Task<> testUrl(QString url, std::shared_ptr<http::Client> probe, QString testPath,
                      std::chrono::milliseconds extraWait, http::Deferred<QString> winner)
{
    SuperioLogger::log(QStringLiteral("test url: ") + url);
    try {
        const http::Response response = co_await probe->get(testPath);
        if (response.statusCode == 200) {
            winner.resolve(url);
            co_return;
        }
    } catch (const http::TransportError &error) {
        SuperioLogger::log(QStringLiteral("test url failed. url: %1 reason: %2").arg(url, error.toString()));
    }
    co_await QCoro::sleepFor(extraWait);
    winner.resolve(QUrl(url).toString());
}

bool resolvable(const QString &url)
{
    return !DNS::neverResolves(QUrl(url).host());
}

} // namespace

FastDio::FastDio(SuperioOptions options, Cache &cache) : _options(std::move(options)), _cache(cache)
{
    _options.options = withDefaults(_options.options, _options.connectTimeout, _options.receiveTimeout);
    _options.testOptions = withDefaults(_options.testOptions, _options.testConnectTimeout, _options.testReceiveTimeout);
    if (!_options.buildDio)
        _options.buildDio = &plainClient;
    _testTimeout = *_options.testOptions->connectTimeout + *_options.testOptions->receiveTimeout;
    _nextTest = Clock::now();
}

std::shared_ptr<http::Client> FastDio::build(const QString &baseUrl, std::shared_ptr<const http::Options> options,
                                             bool isProbe) const
{
    std::shared_ptr<http::Client> client = _options.buildDio(baseUrl, std::move(options), isProbe);
    if (_options.onDioCreated)
        _options.onDioCreated(*client, isProbe);
    return client;
}

std::optional<QString> FastDio::remembered() const
{
    std::optional<QString> stored = _cache.getSync(QStringLiteral("baseUrl"));
    if (stored && _options.baseUrls.contains(*stored))
        return stored;
    return std::nullopt;
}

void FastDio::ensureDio()
{
    if (_dio)
        return;
    QString candidate;
    if (_baseUrl) {
        candidate = *_baseUrl;
    } else if (auto stored = remembered()) {
        SuperioLogger::log(QStringLiteral("reuse baseUrl: ") + *stored);
        candidate = *stored;
    } else {
        candidate = raceOrder().value(0, _options.baseUrls.value(0));
    }
    _dio = build(candidate, _options.options, false);
}

QStringList FastDio::raceOrder() const
{
    QStringList order;
    for (const QString &url : _options.baseUrls) {
        if (resolvable(url))
            order.append(url);
    }
    if (const std::optional<QString> first = _baseUrl ? _baseUrl : remembered(); first && order.contains(*first))
        order.move(order.indexOf(*first), 0);
    return order;
}

std::shared_ptr<http::Client> FastDio::get()
{
    ensureDio();
    spawn(refresh(shared_from_this()), QStringLiteral("probe race"));
    return _dio;
}

QCoro::Task<> FastDio::refresh(std::shared_ptr<FastDio> self)
{
    co_await self->asyncGet();
}

QCoro::Task<std::shared_ptr<http::Client>> FastDio::asyncGet(bool force)
{
    auto self = shared_from_this(); // a replaced selector finishes its race undisturbed
    ensureDio();
    const Clock::time_point now = Clock::now();
    // Returned as explicit copies: GCC 12 moves from members named in co_return.
    if ((!force && _nextTest >= now) || _testing)
        co_return std::shared_ptr<http::Client>(_dio);

    const QString winner = co_await testAndGet();
    if (winner != _baseUrl) {
        SuperioLogger::log(QStringLiteral("baseUrl changed. %1 => %2").arg(_baseUrl.value_or(QStringLiteral("null")), winner));
        _baseUrl = winner;
        _dio = build(winner, _options.options, false);
        co_await _cache.set(QStringLiteral("baseUrl"), winner);
    }
    _nextTest = now + _options.duration;
    co_return std::shared_ptr<http::Client>(_dio);
}

QCoro::Task<QString> FastDio::testAndGet()
{
    // Names under .invalid never resolve (RFC 6761): probing them is only delay and noise.
    const QStringList order = raceOrder();
    if (order.size() <= 1)
        co_return order.value(0, _options.baseUrls.value(0));
    _testing = true;
    http::Deferred<QString> winner;
    auto probe = [this, winner](const QString &url) {
        spawn(testUrl(url, build(url, _options.testOptions, true), _options.testPath, _testTimeout, winner),
              QStringLiteral("probe"));
    };
    qsizetype started = 0;
    if (!_baseUrl && remembered() == order.first()) {
        // At start the address that worked last time goes alone; the others join only if it has
        // not answered within the head start.
        probe(order.first());
        started = 1;
        co_await QCoro::sleepFor(_options.headStart);
    }
    if (!winner.isSettled()) {
        for (const QString &url : order.mid(started))
            probe(url);
    }
    const QString first = co_await winner;
    _testing = false;
    co_return first;
}

QCoro::Task<> FastDio::forceTest()
{
    SuperioLogger::log(QStringLiteral("force test"));
    co_await asyncGet(true);
}

QCoro::Task<> FastDio::clear()
{
    co_await _cache.remove(QStringLiteral("baseUrl"));
}

} // namespace ravo::superio
