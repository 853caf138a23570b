/*
 * Default hooks that pass everything on unchanged, so an interceptor overrides only those it
 * needs.
 */
#include "http/interceptor.h"

namespace ravo::http {

QCoro::Task<Step> Interceptor::onRequest(Request &)
{
    co_return Next{};
}

QCoro::Task<Step> Interceptor::onResponse(Response &)
{
    co_return Next{};
}

QCoro::Task<Step> Interceptor::onError(TransportError &)
{
    co_return Next{};
}

} // namespace ravo::http
