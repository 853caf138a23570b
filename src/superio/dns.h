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
    // The public resolvers: the overseas group followed by the China group, as enabled.
    explicit DNS(Cache &cache, bool china = true, bool overseas = true);
    DNS(std::unique_ptr<DohResolver> resolver, Cache &cache);
    ~DNS();

    // The build's provider groups (RAVO_DOH_OVERSEAS, RAVO_DOH_CHINA).
    static QList<QUrl> overseasProviders();
    static QList<QUrl> chinaProviders();
    // Names under the reserved ".invalid" domain (RFC 6761): no resolver is ever asked.
    static bool neverResolves(const QString &host);

    // The address of `host`, or none when it cannot be resolved. Never fails. An IP
    // address literal is its own answer.
    QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache = true);
    QCoro::Task<> prefetch(QStringList hosts);
    QCoro::Task<> clear();
    QCoro::Task<> load();

    const QHash<QString, QString> &answers() const { return _state->answers; }
    const QHash<QString, QString> &loaded() const { return _state->loaded; }

private:
    // Shared with the lookups in flight, which may outlive this object (a screen's
    // resolver that goes away mid-lookup); they stop persisting once it is gone.
    struct State {
        std::unique_ptr<DohResolver> resolver;
        Cache *cache = nullptr;
        QHash<QString, QString> answers;
        QHash<QString, QString> loaded;
        QHash<QString, http::Deferred<QList<DohAnswer>>> pending;
    };

    static QCoro::Task<std::optional<QString>> doLookup(std::shared_ptr<State> state, QString host, bool store);
    static QCoro::Task<> save(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
};

} // namespace ravo::superio
