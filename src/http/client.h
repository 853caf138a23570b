#pragma once
// The HTTP client: a base URL and default options, an interceptor chain and a
// replaceable adapter (by default the QNetworkAccessManager one). Requests fail with
// TransportError. A request in flight keeps its adapter and interceptors alive, so a
// client may be dropped or reconfigured while requests still run.
#include "http/adapter.h"
#include "http/interceptor.h"

#include <QList>

namespace ravo::http {

class Client {
public:
    explicit Client(Options options = {}, std::shared_ptr<Adapter> adapter = nullptr);
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    Options &options() { return m_options; }
    const Options &options() const { return m_options; }

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    QList<std::shared_ptr<Interceptor>> &interceptors() { return m_interceptors; }

    const std::shared_ptr<Adapter> &adapter() const { return m_adapter; }
    void setAdapter(std::shared_ptr<Adapter> adapter);

    // `path` is appended to the base URL unless it is an absolute URL itself.
    QCoro::Task<Response> request(const QString &path, RequestOptions options = {});
    QCoro::Task<Response> get(const QString &path, RequestOptions options = {});
    QCoro::Task<Response> post(const QString &path, QByteArray data, RequestOptions options = {});

    // Streams the body into `savePath` (replaced only once the whole body arrived;
    // progress through options.onReceiveProgress). The returned response has no body.
    QCoro::Task<Response> download(const QString &path, const QString &savePath, RequestOptions options = {});

    // Releases the adapter's pooled connections.
    void close();

    // The request as the adapter would see it before interceptors run.
    Request buildRequest(const QString &path, const RequestOptions &options) const;

private:
    Options m_options;
    std::shared_ptr<Adapter> m_adapter;
    QList<std::shared_ptr<Interceptor>> m_interceptors;
};

} // namespace ravo::http
