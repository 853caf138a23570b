#pragma once
// The local relay: a small HTTP server on the IPv4 loopback that fetches
// /proxy/<token>?uri=<address> through the secure transport and streams the answer back,
// for the parts of the program that cannot take an HTTP client (the image loader). The
// token is made fresh for every relay (every run), so only the URLs wrap() hands out are
// served: any other local program gets 403 (see relay_request.h).
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ravo::http {
class Client;
}

namespace ravo::superio {

struct RelayTimeouts {
    std::chrono::milliseconds connect = std::chrono::seconds(10); // to the target
    // Silence allowed on either side: the target's reply, the app's request head, the
    // app taking the bytes relayed to it.
    std::chrono::milliseconds idle = std::chrono::seconds(30);
};

class HTTP {
public:
    static constexpr quint16 defaultPort = 12301;
    // Binds a client to the secure transport with the current secure URL.
    using Secure = std::function<void(http::Client &client)>;

    explicit HTTP(Secure secure, RelayTimeouts timeouts = {});
    ~HTTP();

    quint16 port() const { return _port; }
    // A different port restarts a running server.
    void setPort(quint16 port);
    // The port actually listened on, 0 when not running.
    quint16 serverPort() const;

    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> restart();

    // The relay URL for `url`, or none when the relay cannot run.
    QCoro::Task<std::optional<QString>> wrap(QString url);

private:
    QCoro::Task<> serve(std::shared_ptr<QTcpSocket> socket);
    QCoro::Task<> relay(QTcpSocket &socket, QString target);

    Secure _secure;
    RelayTimeouts _timeouts;
    QByteArray _path; // "/proxy/<token>"
    quint16 _port = 0;
    std::unique_ptr<QTcpServer> _server;
    std::shared_ptr<http::Client> _client;
};

} // namespace ravo::superio
