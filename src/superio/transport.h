#pragma once
// The app's service transport as one registered object: the cache, the resolver, the
// local relay, the endpoint selector and the API client built on them. Everything that
// talks to the service finds it in the registry.
#include <QObject>

#include <memory>

namespace ravo {
class RavoDio;
class Registry;
} // namespace ravo

namespace ravo::superio {

class Cache;
class DNS;
class HTTP;
class Superio;

class Transport : public QObject {
    Q_OBJECT
public:
    Transport();
    ~Transport() override;

    Cache &cache() { return *m_cache; }
    DNS &dns() { return *m_dns; }
    HTTP &relay() { return *m_relay; }
    Superio &superio() { return *m_superio; }
    RavoDio &dio() { return *m_dio; }

private:
    // Declared in the order they depend on each other, so they go in the reverse one.
    std::unique_ptr<Cache> m_cache;
    std::unique_ptr<DNS> m_dns;
    std::unique_ptr<HTTP> m_relay;
    std::unique_ptr<Superio> m_superio;
    std::unique_ptr<RavoDio> m_dio;
};

// The API client of the transport registered in `registry`.
RavoDio &dioOf(const Registry &registry);

} // namespace ravo::superio
