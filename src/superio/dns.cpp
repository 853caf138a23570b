/*
 * Resolves host names to one address by consulting, in order, the answers got this run, those
 * loaded from storage, and the DNS-over-HTTPS resolver. A loaded answer is returned immediately
 * while a fresh query runs, whose answer serves later calls. Queries go through a pending table,
 * so callers asking for one host await the same result. The maps, the resolver and the cache
 * pointer sit in a State that running coroutines hold by shared_ptr. Stored answers take part only
 * once load() has run.
 */
#include "superio/dns.h"

#include "superio/cache.h"
#include "superio/logger.h"
#include "util/spawn.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravo::superio {

namespace {

// The overseas group has four providers; every lookup makes that many attempts,
// whatever this instance's own list holds.
constexpr int attemptLimit = 4;

QString keyOf(const QString &host)
{
    return host + QStringLiteral(":A");
}

// Settles `result` on success and on failure alike, since every caller waiting on it would
// otherwise hang. A template because State is private to DNS and cannot be named here.
template<typename State>
QCoro::Task<> query(std::shared_ptr<State> state, QString host, http::Deferred<QList<DohAnswer>> result, bool cache)
{
    try {
        result.resolve(co_await state->resolver->lookup(host, DohResolver::typeA, attemptLimit, cache));
    } catch (...) {
        result.reject(std::current_exception());
    }
}

QCoro::Task<> discard(QCoro::Task<std::optional<QString>> task)
{
    co_await std::move(task);
}

bool isAddressLiteral(const QString &host)
{
    return QHostAddress().setAddress(host);
}

// A build option's list: URLs separated by spaces (the option's ';' reaches the compiler so).
QList<QUrl> providerList(const char *option)
{
    QList<QUrl> providers;
    for (const QString &url : QString::fromUtf8(option).split(u' ', Qt::SkipEmptyParts))
        providers.append(QUrl(url));
    return providers;
}

} // namespace

QList<QUrl> DNS::overseasProviders()
{
    return providerList(RAVO_DOH_OVERSEAS);
}

QList<QUrl> DNS::chinaProviders()
{
    return providerList(RAVO_DOH_CHINA);
}

bool DNS::neverResolves(const QString &host)
{
    QString name = host.toLower();
    // "Foo.INVALID." becomes "foo.invalid" and matches; "notinvalid" does not, as the suffix
    // includes the dot.
    if (name.endsWith(u'.'))
        name.chop(1);
    return name == u"invalid" || name.endsWith(QStringLiteral(".invalid"));
}

DNS::DNS(Cache &cache, bool china, bool overseas)
    : DNS(std::make_unique<DohResolver>((overseas ? overseasProviders() : QList<QUrl>())
                                        + (china ? chinaProviders() : QList<QUrl>())),
          cache)
{
}

DNS::DNS(std::unique_ptr<DohResolver> resolver, Cache &cache) : _state(std::make_shared<State>())
{
    _state->resolver = std::move(resolver);
    _state->cache = &cache;
}

DNS::~DNS()
{
    _state->cache = nullptr;
}

QCoro::Task<std::optional<QString>> DNS::lookupAsync(QString host, bool cache)
{
    // Asking resolvers about an address literal can only add delay.
    if (isAddressLiteral(host))
        co_return host;
    const QString key = keyOf(host);
    if (cache) {
        if (auto it = _state->answers.constFind(key); it != _state->answers.constEnd())
            co_return *it;
    }
    // QCoro tasks start when called, so the query is already under way before the loaded answers
    // are checked.
    QCoro::Task<std::optional<QString>> lookup = doLookup(_state, host, cache);
    if (cache) {
        if (auto it = _state->loaded.constFind(key); it != _state->loaded.constEnd()) {
            spawn(discard(std::move(lookup)), QStringLiteral("dns refresh"));
            co_return *it;
        }
    }
    co_return co_await std::move(lookup);
}

QCoro::Task<std::optional<QString>> DNS::doLookup(std::shared_ptr<State> state, QString host, bool store)
{
    if (neverResolves(host))
        co_return std::nullopt;
    const QString key = keyOf(host);
    if (auto it = state->pending.constFind(key); it != state->pending.constEnd()) {
        // A copy, because the entry is removed from the table while this coroutine is suspended.
        // Whether the answer gets stored is up to the call that started the query.
        const http::Deferred<QList<DohAnswer>> shared = *it;
        try {
            const QList<DohAnswer> answers = co_await shared;
            co_return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.first().data);
        } catch (...) {
            co_return std::nullopt;
        }
    }
    http::Deferred<QList<DohAnswer>> pending;
    // Inserted before the query starts, so a lookup arriving meanwhile joins it instead of sending
    // another.
    state->pending.insert(key, pending);
    spawn(query(state, host, pending, store), QStringLiteral("dns query"));

    QList<DohAnswer> answers;
    try {
        answers = co_await pending;
    } catch (const std::exception &error) {
        SuperioLogger::log(QStringLiteral("dns lookup failed. host: %1 reason:").arg(host),
                           QString::fromUtf8(error.what()));
    }
    // Removed after a failure too, so the next lookup asks again rather than joining a settled
    // query.
    state->pending.remove(key);
    if (answers.isEmpty())
        co_return std::nullopt;
    const QString address = answers.first().data;
    SuperioLogger::log(QStringLiteral("dns lookup: %1 A %2").arg(host, address));
    // The first address stored in a run stays; a later query, such as one from prefetch(), returns
    // its own result but changes nothing here.
    if (store && !state->answers.contains(key)) {
        state->answers.insert(key, address);
        co_await save(state);
    }
    co_return address;
}

QCoro::Task<> DNS::save(std::shared_ptr<State> state)
{
    // Null once the DNS object is gone; a lookup that outlived it still returns its address.
    if (!state->cache)
        co_return;
    QJsonObject object;
    for (auto it = state->loaded.constBegin(); it != state->loaded.constEnd(); ++it)
        object.insert(it.key(), it.value());
    for (auto it = state->answers.constBegin(); it != state->answers.constEnd(); ++it)
        object.insert(it.key(), it.value());
    co_await state->cache->set(QStringLiteral("dns"),
                               QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> DNS::load()
{
    const QString stored = _state->cache->getSync(QStringLiteral("dns"), QStringLiteral("{}")).value_or(QStringLiteral("{}"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        SuperioLogger::log(QStringLiteral("load dns cache error: "),
                           error.error != QJsonParseError::NoError ? error.errorString()
                                                                   : QStringLiteral("not a JSON object"));
        co_return;
    }
    // Filled aside and moved in only after every member proved to be a string, so one bad member
    // leaves the earlier table untouched.
    QHash<QString, QString> loaded;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString()) {
            SuperioLogger::log(QStringLiteral("load dns cache error: "),
                               QStringLiteral("member %1 is not a string").arg(it.key()));
            co_return;
        }
        loaded.insert(it.key(), it.value().toString());
    }
    _state->loaded = std::move(loaded);
    SuperioLogger::log(QStringLiteral("load dns cache: ") + stored);
}

QCoro::Task<> DNS::clear()
{
    _state->answers.clear();
    _state->loaded.clear();
    co_await _state->cache->remove(QStringLiteral("dns"));
}

QCoro::Task<> DNS::prefetch(QStringList hosts)
{
    // All lookups are started before the first is awaited, so they run side by side; a host listed
    // twice joins its own pending query. Results are ignored, since doLookup() does the storing.
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    for (const QString &host : hosts) {
        if (!isAddressLiteral(host))
            lookups.push_back(doLookup(_state, host, true));
    }
    for (auto &lookup : lookups)
        co_await std::move(lookup);
}

} // namespace ravo::superio
