#pragma once
// One pooled connection to a server that carries requests: HTTP/2 streams multiplexed,
// or HTTP/1.1 requests one after another when the server did not choose h2.
#include "http/adapter.h"

#include <functional>

namespace ravo::superio {

class ClientConnection {
public:
    virtual ~ClientConnection() = default;

    // False once the connection was lost, closed, or refuses new requests (GOAWAY).
    virtual bool isOpen() const = 0;
    // Sends `request` and completes with the response head. Throws http::TransportError.
    virtual QCoro::Task<http::ResponseHead> send(http::Request request) = 0;
    // Takes no new requests and closes once the running ones ended.
    virtual void finish() = 0;
    // Closes at once; running requests fail.
    virtual void terminate() = 0;

    // Told true when the first request starts and false when the last one ended.
    std::function<void(bool active)> onActiveChanged;

protected:
    void setActive(bool active)
    {
        if (active == _active)
            return;
        _active = active;
        if (onActiveChanged)
            onActiveChanged(active);
    }

private:
    bool _active = false;
};

} // namespace ravo::superio
