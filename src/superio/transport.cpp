#include "superio/transport.h"

#include "core/registry.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/http.h"
#include "superio/ravo_dio.h"
#include "superio/superio.h"

namespace ravo::superio {

Transport::Transport()
    : m_cache(std::make_unique<Cache>()), m_dns(std::make_unique<DNS>(*m_cache)),
      // The relay's client goes through the secure transport with the secure URL of the moment.
      m_relay(std::make_unique<HTTP>([this](http::Client &client) { m_superio->secure(client); })),
      m_superio(std::make_unique<Superio>(*m_cache, *m_dns, *m_relay)), m_dio(std::make_unique<RavoDio>(*m_superio))
{
}

Transport::~Transport() = default;

RavoDio &dioOf(const Registry &registry)
{
    return registry.get<Transport>().dio();
}

} // namespace ravo::superio
