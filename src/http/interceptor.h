#pragma once
// Interceptors see every request of a client, in the order they were added. Each hook
// decides one of three things:
//   Next           pass on (to the next hook, the adapter, or the caller);
//   a Response     answer: the request completes with it, later hooks are skipped;
//   a TransportError  fail: the request fails with it, later hooks are skipped.
// Hooks may change the request, response or error they are given before passing on.
// onResponse sees 2xx responses only; other statuses, and every transport failure,
// reach onError (as a BadResponse carrying the response).
#include "http/transport_error.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace ravo::http {

struct Next {};
using Step = std::variant<Next, Response, TransportError>;

class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<Step> onRequest(Request &request);
    virtual QCoro::Task<Step> onResponse(Response &response);
    virtual QCoro::Task<Step> onError(TransportError &error);
};

} // namespace ravo::http
