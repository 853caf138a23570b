#pragma once
// The transport's front: owns the active selector and its options, and binds every
// client it builds to the secure transport.
#include "superio/connection_manager.h"
#include "superio/options.h"

#include <QCoro/QCoroTask>

namespace ravo::superio {

class Cache;
class DNS;
class FastDio;
class HTTP;

class Superio {
public:
    Superio(Cache &cache, DNS &dns, HTTP &relay);
    ~Superio();

    QCoro::Task<> init(SuperioOptions options);
    // Without `force`, options equal to the active ones change nothing.
    QCoro::Task<> update(SuperioOptions options, bool force = false);

    // The current client (none before init).
    std::shared_ptr<http::Client> get();
    QCoro::Task<> forceTest();
    // Forgets the remembered base URL and every resolved address.
    QCoro::Task<> clear();

    QCoro::Task<std::optional<QString>> wrap(QString url);
    // Binds `client` to the secure transport with the active secure URL.
    http::Client &secure(http::Client &client);

    const SuperioOptions &options() const { return _options; }
    FastDio *selector() const { return _fastDio.get(); }
    Cache &cache() { return _cache; }
    DNS &dns() { return _dns; }

private:
    Cache &_cache;
    DNS &_dns;
    HTTP &_relay;
    SecureContext _context;
    SuperioOptions _options;
    std::shared_ptr<FastDio> _fastDio;
};

} // namespace ravo::superio
