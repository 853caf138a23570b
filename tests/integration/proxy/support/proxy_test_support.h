#pragma once
// Helpers for the proxy integration tests: outside processes as peers, an in-process HTTP
// origin that records what reaches it, a capture of the proxy's log lines, and small waits that
// keep the event loop turning (the servers under test run on it).
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QtGlobal>
#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include "wait.h"

#include <exception>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace ravo::proxy::test {

// Runs a task to its end, rethrowing what it threw.
using ravo::test::wait;

QString sourceDir();
QString peersScript();
// A TCP port that was free a moment ago.
quint16 freePort();
// The program's path, looked up in PATH and then in the sbin folders (nginx lives there); empty
// when it is not installed. The tests that need an outside program assert on it.
QString programPath(const QString &name);
inline bool haveProgram(const QString &name)
{
    return !programPath(name).isEmpty();
}

// Polls the condition while the event loop runs; false on time-out.
QCoro::Task<bool> waitUntil(std::function<bool()> condition, int timeoutMs = 10'000);

struct ProcessResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program to its end (killed after the time-out).
QCoro::Task<ProcessResult> run(QString program, QStringList arguments, int timeoutMs = 30'000);

// A long-running outside peer, killed when this goes away.
class Peer
{
public:
    Peer() = default;
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Starts a program that prints "PORT <n>" once it listens; gives the port (0 on failure).
    QCoro::Task<quint16> startAnnounced(QString program, QStringList arguments);
    // Starts a program that listens on a known port; true once the port accepts connections.
    QCoro::Task<bool> startListening(QString program, QStringList arguments, quint16 port);
    // Every line the peer has printed so far.
    QStringList lines();
    QByteArray errors() const { return m_process ? m_process->readAllStandardError() : QByteArray(); }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
};

QCoro::Task<bool> portAccepts(quint16 port, int timeoutMs = 10'000);

// The chain users get: ss-local on loopback in front of ss-server; gives ss-local's SOCKS5 port,
// 0 when either did not start.
quint16 startShadowsocks(Peer &server, Peer &local);

// An HTTP/1.1 origin on 127.0.0.1 that records every request's raw bytes and answers with a
// body of its own (or, for "/size/<n>", n bytes of a pattern), then closes.
class HttpOrigin : public QTcpServer
{
public:
    explicit HttpOrigin(QByteArray body = "hello from origin");
    quint16 start(const QHostAddress &address = QHostAddress::LocalHost);
    void setBody(QByteArray body, QByteArray contentType)
    {
        m_body = std::move(body);
        m_contentType = std::move(contentType);
    }
    const std::vector<QByteArray> &requests() const { return m_requests; }
    // Bytes received on connections whose request has not completed (for tunnel tests).
    QByteArray rawReceived() const;

private:
    void serve(class QTcpSocket *socket);
    QByteArray m_body;
    QByteArray m_contentType = "text/plain";
    std::vector<QByteArray> m_requests;
    std::vector<QByteArray> m_partial;
};

// Collects the messages of the proxy's log category (without printing debug lines).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString &text) const;
    int count(const QString &text) const;
    void clear();
};

// A client on a QTcpSocket that records what it receives and whether the proxy hung up.
class RawClient : public QObject
{
public:
    explicit RawClient(quint16 port);
    void send(const QByteArray &bytes);
    bool waitClosed(int ms = 10'000);
    bool waitReceived(qsizetype size, int ms = 10'000);

    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
};

// curl's options for every run: quiet but with errors, bounded, and no proxy from the environment.
QStringList curlBase();

void pause(int ms);

QByteArray pattern(qint64 size);
QByteArray sha256Hex(const QByteArray &data);
// The memory this process holds: its resident size, or under AddressSanitizer the heap in use
// (there the resident size also counts the quarantine of freed blocks, up to 256 MiB, so it
// grows with every byte relayed however little is kept).
qint64 memoryInUse();

} // namespace ravo::proxy::test
