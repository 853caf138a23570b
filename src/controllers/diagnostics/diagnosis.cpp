#include "controllers/diagnostics/diagnosis.h"

#include "controllers/diagnostics/network_targets.h"
#include "core/registry.h"
#include "http/cancel_token.h"
#include "http/client.h"
#include "http/network_adapter.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "rpc/system.h"
#include "services/vpn_service.h"
#include "superio/dns.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/logger.h"

#include <QCoro/QCoroTimer>

namespace ravo {

namespace {

enum class Failure { userCancel, transport, service, other };

Failure classify(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const http::TransportError &error) {
        return error.cancelReason() == Diagnosis::userCancel ? Failure::userCancel : Failure::transport;
    } catch (const JrpcError &) {
        return Failure::service;
    } catch (...) {
        return Failure::other;
    }
}

// The status of an answer, whether or not it was a success; 0 for none.
int statusOf(const std::optional<http::Response> &response, const std::exception_ptr &failure)
{
    if (response)
        return response->statusCode;
    if (!failure)
        return 0;
    try {
        std::rethrow_exception(failure);
    } catch (const http::TransportError &error) {
        if (error.kind() == http::TransportError::Kind::BadResponse && error.response())
            return error.response()->statusCode;
    } catch (...) {
    }
    return 0;
}

} // namespace

std::shared_ptr<Diagnosis> Diagnosis::create(Registry &registry, Options options)
{
    if (options.portal.isEmpty())
        options.portal = NetworkTargets::portal();
    if (!options.resolver) {
        options.resolver = [&cache = registry.get<superio::Transport>().cache()](bool china, bool overseas) {
            return std::make_unique<superio::DNS>(cache, china, overseas);
        };
    }
    if (!options.resetTransport)
        options.resetTransport = [&dio = superio::dioOf(registry)] { return dio.reset(); };
    return std::shared_ptr<Diagnosis>(new Diagnosis(registry, std::move(options)));
}

Diagnosis::Diagnosis(Registry &registry, Options options) : m_registry(registry), m_options(std::move(options)) {}

Diagnosis::~Diagnosis() = default;

QCoro::Task<> Diagnosis::diagnose()
{
    const auto self = shared_from_this();
    const int run = ++m_run;
    setState(running);
    m_results = {0, 0, 0};
    emit resultsChanged();
    if (auto *vpn = m_registry.find<VpnService>(); vpn && !vpn->isStopped())
        co_await vpn->disconnect();
    co_await QCoro::sleepFor(m_options.pause);
    // One co_await per statement: g++ 12 mis-evaluates one inside || or &&.
    if (!current(run))
        co_return;
    const bool internetChecked = co_await checkInternet(run);
    if (!internetChecked)
        co_return;
    const bool namesChecked = co_await checkNames(run);
    if (!namesChecked)
        co_return;
    const bool serviceChecked = co_await checkService(run);
    if (!serviceChecked)
        co_return;
    m_cancelToken.reset();
    setState(finished);
}

QCoro::Task<> Diagnosis::cancel()
{
    const auto self = shared_from_this();
    setState(cancelling);
    if (m_cancelToken)
        m_cancelToken->cancel(userCancel);
    m_cancelToken.reset();
    co_await QCoro::sleepFor(m_options.pause);
    setState(cancelled);
}

QCoro::Task<bool> Diagnosis::checkInternet(int run)
{
    setResult(internet, -1);
    auto adapter = std::make_shared<http::NetworkAdapter>();
    // A portal that redirects answers, but not as it should: that is a degraded line.
    adapter->setFollowRedirects(false);
    http::Options options;
    options.connectTimeout = options.sendTimeout = options.receiveTimeout = m_options.portalTimeout;
    options.responseType = http::ResponseType::Bytes;
    http::Client client(options, adapter);
    http::RequestOptions request;
    request.cancelToken = freshToken();
    std::exception_ptr failure;
    const std::optional<http::Response> response =
        co_await capture(client.get(m_options.portal.toString(), std::move(request)), failure);
    client.close();
    if (!current(run))
        co_return false;
    const int status = statusOf(response, failure);
    if (status > 0) {
        setResult(internet, status == 200 ? 1 : 2);
        co_return true;
    }
    if (failure && classify(failure) == Failure::userCancel)
        co_return false;
    qCWarning(lcApp).noquote() << "diagnose step 1 error: " + (failure ? http::describeFailure(failure) : QStringLiteral("no status"));
    setResult(internet, 3);
    setState(finished);
    co_return false;
}

QCoro::Task<bool> Diagnosis::checkNames(int run)
{
    setResult(names, -1);
    const std::optional<QString> first = co_await resolve(/*china=*/false, QStringLiteral("diagnose step 2/1 error: "));
    if (!current(run))
        co_return false;
    std::optional<QString> second;
    if (!first) {
        co_await QCoro::sleepFor(m_options.pause);
        second = co_await resolve(/*china=*/true, QStringLiteral("diagnose step 2/2 error: "));
        if (!current(run))
            co_return false;
    }
    setResult(names, first ? 1 : second ? 2 : 3);
    co_return true;
}

// The first lookup leaves the China group out, the second the overseas one; neither uses
// or fills the cache.
QCoro::Task<std::optional<QString>> Diagnosis::resolve(bool china, QString logPrefix)
{
    const std::unique_ptr<superio::DNS> resolver = m_options.resolver(china, !china);
    std::exception_ptr failure;
    const std::optional<QString> address =
        co_await capture(resolver->lookupAsync(m_options.portal.host(), /*cache=*/false), failure);
    if (failure)
        qCWarning(lcApp).noquote() << logPrefix + http::describeFailure(failure);
    co_return address;
}

QCoro::Task<bool> Diagnosis::checkService(int run)
{
    const rpc::SystemProxy system(superio::dioOf(m_registry));
    std::exception_ptr failure;
    co_await capture(system.supportTest(1, freshToken()), failure);
    if (!failure) {
        setResult(service, 1);
        co_return true;
    }
    const Failure first = classify(failure);
    if (first == Failure::userCancel)
        co_return false;
    if (first != Failure::transport) {
        qCWarning(lcApp).noquote() << "diagnose step 3/1 error: " + http::describeFailure(failure);
        // The service answered, if only with a refusal: the data got through.
        setResult(service, first == Failure::service ? 1 : 3);
        co_return true;
    }
    qCWarning(lcApp).noquote() << "diagnose step 3/1 transport error: " + http::describeFailure(failure);
    co_await m_options.resetTransport();
    co_await QCoro::sleepFor(m_options.pause);
    if (!current(run))
        co_return false;
    failure = nullptr;
    co_await capture(system.supportTest(2, freshToken()), failure);
    if (!failure) {
        setResult(service, 2);
        co_return true;
    }
    const Failure second = classify(failure);
    if (second == Failure::userCancel)
        co_return false;
    qCWarning(lcApp).noquote() << "diagnose step 3/2 error: " + http::describeFailure(failure);
    setResult(service, second == Failure::service ? 2 : 3);
    co_return true;
}

std::shared_ptr<http::CancelToken> Diagnosis::freshToken()
{
    m_cancelToken = http::CancelToken::create();
    return m_cancelToken;
}

void Diagnosis::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Diagnosis::setResult(Step step, int result)
{
    m_results[step] = result;
    emit resultsChanged();
}

} // namespace ravo
