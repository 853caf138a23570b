#include "superio/fast_dio.h"

#include "http/client.h"
#include "http/deferred.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/logger.h"
#include "util/spawn.h"

#include <QTimer>

namespace ravo::superio {

namespace {

std::shared_ptr<const http::Options> withDefaults(std::shared_ptr<const http::Options> given,
                                                  std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    http::Options filled = given ? *given : http::Options{};
    // Only timeouts that are unset are filled in, and on a copy, so the caller's shared options
    // stay as they were.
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

} // namespace

// One probe race. The first healthy answer wins at once; a failure wins only when the probes'
// timeout has passed since the first failure with no healthy answer, so any healthy URL beats
// every failing one. Its waits (the head start, that hold-back) end as soon as it is decided:
// by a winner, or with none when its selector goes.
class FastDio::Race {
public:
    explicit Race(std::chrono::milliseconds holdBack) : _holdBackTime(holdBack)
    {
        _holdBack.setSingleShot(true);
        QObject::connect(&_holdBack, &QTimer::timeout, &_holdBack, [this] { decide(_firstFailure); });
        _headStart.setSingleShot(true);
        QObject::connect(&_headStart, &QTimer::timeout, &_headStart, [this] { _headStartOver.resolve({}); });
    }

    void succeeded(const QString &url) { decide(url); }
    void failed(const QString &url)
    {
        if (_firstFailure || decided())
            return;
        _firstFailure = url;
        _holdBack.start(_holdBackTime);
    }
    void decide(std::optional<QString> winner)
    {
        if (decided())
            return;
        _holdBack.stop();
        _headStart.stop();
        _winner.resolve(std::move(winner));
        _headStartOver.resolve({});
    }
    bool decided() const { return _winner.isSettled(); }
    const http::Deferred<std::optional<QString>> &winner() const { return _winner; }
    // Over after `duration`, or at once when the race is decided.
    const http::Deferred<http::Done> &headStart(std::chrono::milliseconds duration)
    {
        if (!decided())
            _headStart.start(duration);
        return _headStartOver;
    }

private:
    std::chrono::milliseconds _holdBackTime;
    std::optional<QString> _firstFailure;
    QTimer _holdBack;
    QTimer _headStart;
    http::Deferred<std::optional<QString>> _winner;
    http::Deferred<http::Done> _headStartOver;
};

namespace {

// One probe: reports to the race and ends, however the race went meanwhile.
QCoro::Task<> testUrl(QString url, std::shared_ptr<http::Client> probe, QString testPath,
                      std::shared_ptr<FastDio::Race> race)
{
    SuperioLogger::log(QStringLiteral("test url: ") + url);
    try {
        const http::Response response = co_await probe->get(testPath);
        if (response.statusCode == 200) {
            race->succeeded(url);
            co_return;
        }
    } catch (const http::TransportError &error) {
        SuperioLogger::log(QStringLiteral("test url failed. url: %1 reason: %2").arg(url, error.toString()));
    }
    race->failed(QUrl(url).toString());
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

FastDio::~FastDio()
{
    // A race nobody waits for any more (started by get()) ends with no winner: it touches
    // nothing of this selector or of its owner's (the cache, the callbacks) after.
    if (_race)
        _race->decide(std::nullopt);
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
    // A stored address that is no longer listed is ignored, so a changed list wins over the cache.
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
        // If no listed address is worth probing, the first listed one is taken; an empty list
        // gives an empty string.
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
    // The address in use, or else the remembered one, moves to the front and the others keep their
    // order: with a, b, c listed and c remembered the result is c, a, b.
    if (const std::optional<QString> first = _baseUrl ? _baseUrl : remembered(); first && order.contains(*first))
        order.move(order.indexOf(*first), 0);
    return order;
}

std::shared_ptr<http::Client> FastDio::get()
{
    ensureDio();
    spawn(refresh(weak_from_this()), QStringLiteral("probe race"));
    return _dio;
}

QCoro::Task<> FastDio::refresh(std::weak_ptr<FastDio> self)
{
    // Nobody waits: the race does not keep the selector (see ~FastDio).
    co_await run(std::move(self), false, nullptr);
}

QCoro::Task<std::shared_ptr<http::Client>> FastDio::asyncGet(bool force)
{
    // Whoever waits keeps the selector: a replaced one finishes its race undisturbed.
    co_return co_await run(weak_from_this(), force, shared_from_this());
}

QCoro::Task<std::shared_ptr<http::Client>> FastDio::run(std::weak_ptr<FastDio> weak, bool force,
                                                        std::shared_ptr<FastDio> keep)
{
    std::shared_ptr<FastDio> self = keep ? keep : weak.lock();
    self->ensureDio();
    const Clock::time_point now = Clock::now();
    // Returned as explicit copies: GCC 12 moves from members named in co_return.
    if ((!force && self->_nextTest >= now) || self->_testing)
        co_return std::shared_ptr<http::Client>(self->_dio);

    self.reset();
    const std::optional<QString> winner = co_await testAndGet(weak);
    self = weak.lock();
    if (!self || !winner)
        co_return std::shared_ptr<http::Client>(); // the selector went during the race
    if (winner != self->_baseUrl) {
        SuperioLogger::log(QStringLiteral("baseUrl changed. %1 => %2").arg(self->_baseUrl.value_or(QStringLiteral("null")), *winner));
        self->_baseUrl = winner;
        self->_dio = self->build(*winner, self->_options.options, false);
        Cache &cache = self->_cache;
        self->_nextTest = now + self->_options.duration;
        std::shared_ptr<http::Client> client = self->_dio;
        self.reset();
        co_await cache.set(QStringLiteral("baseUrl"), *winner);
        co_return client;
    }
    self->_nextTest = now + self->_options.duration;
    co_return std::shared_ptr<http::Client>(self->_dio);
}

QCoro::Task<std::optional<QString>> FastDio::testAndGet(std::weak_ptr<FastDio> weak)
{
    std::shared_ptr<FastDio> self = weak.lock();
    // Names under .invalid never resolve (RFC 6761): probing them is only delay and noise.
    const QStringList order = self->raceOrder();
    if (order.size() <= 1)
        co_return order.value(0, self->_options.baseUrls.value(0));
    self->_testing = true;
    auto race = std::make_shared<Race>(self->_testTimeout);
    self->_race = race;
    const auto probe = [&race](FastDio &dio, const QString &url) {
        spawn(testUrl(url, dio.build(url, dio._options.testOptions, true), dio._options.testPath, race),
              QStringLiteral("probe"));
    };
    qsizetype started = 0;
    if (!self->_baseUrl && self->remembered() == order.first()) {
        // At start the address that worked last time goes alone; the others join only if it has
        // not answered within the head start.
        probe(*self, order.first());
        started = 1;
        const std::chrono::milliseconds headStart = self->_options.headStart;
        self.reset();
        co_await race->headStart(headStart);
        self = weak.lock();
    }
    if (self && !race->decided()) {
        for (const QString &url : order.mid(started))
            probe(*self, url);
    }
    self.reset();
    const std::optional<QString> first = co_await race->winner();
    self = weak.lock();
    if (self) {
        self->_testing = false;
        self->_race.reset();
    }
    co_return first;
}

QCoro::Task<> FastDio::forceTest()
{
    SuperioLogger::log(QStringLiteral("force test"));
    co_await asyncGet(true);
}

QCoro::Task<> FastDio::clear()
{
    // Only the stored value goes; the current client and _baseUrl stay in use.
    co_await _cache.remove(QStringLiteral("baseUrl"));
}

} // namespace ravo::superio
