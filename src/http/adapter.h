#pragma once
// The replaceable transport under a client: sends one request and delivers the response
// head and a body stream. Adapters enforce the request's timeouts and cancel token and
// report every failure as a TransportError.
#include "http/request.h"

#include <QCoro/QCoroTask>

namespace ravo::http {

struct ResponseHead {
    int statusCode = 0;
    QString statusMessage;
    Headers headers;
    std::shared_ptr<BodyStream> body;
};

class Adapter {
public:
    virtual ~Adapter() = default;
    // Completes once the response head has arrived.
    virtual QCoro::Task<ResponseHead> fetch(Request request) = 0;
    // The owning client is closed: release pooled connections.
    virtual void close() {}
};

} // namespace ravo::http
