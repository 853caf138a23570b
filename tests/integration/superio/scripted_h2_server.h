#pragma once
// A TLS server on 127.0.0.1 that negotiates h2 and then answers each connection with
// bytes a test scripts by hand: well-formed frames, broken ones, or nothing at all.
#include "test_pki.h"

#include <QCoro/QCoroTask>
#include <QSslSocket>
#include <QSslServer>

#include <functional>

namespace ravo::test {

namespace h2 {
enum FrameType : quint8 { Data = 0, Headers = 1, RstStream = 3, Settings = 4, GoAway = 7, Continuation = 9 };
enum Flag : quint8 { EndStream = 1, EndHeaders = 4 };

QByteArray frame(FrameType type, quint8 flags, quint32 stream, const QByteArray &payload);
// An HPACK header block (literal fields).
QByteArray headerBlock(const QList<std::pair<QByteArray, QByteArray>> &fields);
} // namespace h2

class ScriptedH2Server {
public:
    using Script = std::function<QCoro::Task<>(QSslSocket &socket)>;

    ScriptedH2Server(const CertificateFiles &certificate, Script script);
    ~ScriptedH2Server();

    quint16 port() const { return _server.serverPort(); }
    int connections() const { return _connections; }

    // Waits for the client's first request bytes; false when the client went away.
    static QCoro::Task<bool> awaitRequest(QSslSocket &socket);

private:
    QSslServer _server;
    Script _script;
    int _connections = 0;
};

} // namespace ravo::test
