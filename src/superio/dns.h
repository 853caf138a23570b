#pragma once
// Host name → one IPv4 address over DNS-over-HTTPS. Answers last for the run, are
// persisted through the cache for the next start, and concurrent lookups of one host
// share one query.
#include "http/deferred.h"
#include "superio/doh_resolver.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <optional>

namespace ravo::superio {

class Cache;

class DNS {
public:
    // The app-wide resolver (both provider groups) on Cache::instance().
    static DNS &instance();
    // Loads the persisted answers into instance().
    static QCoro::Task<> init();

    // The public resolvers: the overseas group followed by the China group, as enabled.
    explicit DNS(bool china = true, bool overseas = true);
    DNS(std::unique_ptr<DohResolver> resolver, Cache &cache);
    ~DNS();

    static QList<QUrl> overseasProviders();
    static QList<QUrl> chinaProviders();

    // The address of `host`, or none when it cannot be resolved. Never fails. An IP
    // address literal is its own answer.
    QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache = true);
    QCoro::Task<> prefetch(QStringList hosts);
    QCoro::Task<> clear();
    QCoro::Task<> load();

    const QHash<QString, QString> &answers() const { return _answers; }
    const QHash<QString, QString> &loaded() const { return _loaded; }

private:
    static QString keyOf(const QString &host) { return host + QStringLiteral(":A"); }
    QCoro::Task<std::optional<QString>> doLookup(QString host, bool store);
    QCoro::Task<std::optional<QString>> disposeAnswer(QString host, http::Deferred<QList<DohAnswer>> query,
                                                      bool store);
    QCoro::Task<> save();

    std::unique_ptr<DohResolver> _resolver;
    Cache &_cache;
    QHash<QString, QString> _answers;
    QHash<QString, QString> _loaded;
    QHash<QString, http::Deferred<QList<DohAnswer>>> _pending;
};

} // namespace ravo::superio
