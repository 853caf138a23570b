#pragma once
// Binds an HTTP client to the secure transport: connections opened and pinned by a
// SecureConnectionManager of its own, requests sent as HTTP/2 streams.
#include "http/adapter.h"
#include "superio/connection_manager.h"

namespace ravo::http {
class Client;
}

namespace ravo::superio {

class SecureAdapter : public http::Adapter {
public:
    explicit SecureAdapter(std::shared_ptr<SecureConnectionManager> manager);
    ~SecureAdapter() override;

    QCoro::Task<http::ResponseHead> fetch(http::Request request) override;
    void close() override;

    SecureConnectionManager &manager() { return *_manager; }

private:
    std::shared_ptr<SecureConnectionManager> _manager;
};

// Replaces the client's adapter; every new connection gets `secureUri` as its secure URL.
http::Client &secureDio(http::Client &client, std::optional<QUrl> secureUri, SecureContext context);

} // namespace ravo::superio
