#pragma once
// Adapter on QNetworkAccessManager for the plain uses: public HTTPS (DNS-over-HTTPS
// queries, diagnosis) and downloads through an explicit proxy. Qt does not report when
// a plain-HTTP connection is up, so for http:// the connect and receive timeouts
// together bound the wait for the response head.
#include "http/adapter.h"

#include <QNetworkProxy>
#include <QSslConfiguration>

class QNetworkAccessManager;

namespace ravo::http {

class NetworkAdapter : public Adapter {
public:
    NetworkAdapter();
    ~NetworkAdapter() override;

    // Proxy for every request (default: the application's proxy settings).
    void setProxy(const QNetworkProxy &proxy);
    // Whether redirects are followed (default: Qt's, to addresses no less safe). Without,
    // a redirect is a response like any other.
    void setFollowRedirects(bool follow) { m_followRedirects = follow; }
    // TLS settings, e.g. an extra trusted CA (default: the system's).
    void setSslConfiguration(const QSslConfiguration &configuration);

    QCoro::Task<ResponseHead> fetch(Request request) override;
    void close() override;

private:
    // Shared with the replies' body streams, which may outlive the adapter.
    std::shared_ptr<QNetworkAccessManager> m_manager;
    std::optional<QSslConfiguration> m_sslConfiguration;
    bool m_followRedirects = true;
};

} // namespace ravo::http
