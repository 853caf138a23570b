#include "proxy_test_support.h"

#include <QCoreApplication>
#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <QTcpSocket>

#if defined(__SANITIZE_ADDRESS__)
#define RAVO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVO_TEST_ASAN 1
#endif
#endif
#ifndef RAVO_TEST_ASAN
#define RAVO_TEST_ASAN 0
#endif
#if RAVO_TEST_ASAN
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ravo::proxy::test {

namespace {

QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Debug messages of the category are recorded and swallowed; its other levels are recorded and
// also passed on. The lock ends with the inner block, so the previous handler runs without it.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "ravo.proxy") {
        QMutexLocker lock(&logMutex);
        logLines << message;
        if (type == QtDebugMsg)
            return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QString sourceDir()
{
    return QStringLiteral(RAVO_TOP_SOURCE_DIR);
}

QString peersScript()
{
    return sourceDir() + QStringLiteral("/tests/integration/proxy/support/peers.py");
}

// The probe closes on return, which frees the port but doesn't reserve it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString programPath(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : found;
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout.
QCoro::Task<bool> waitUntil(std::function<bool()> condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return true;
}

QCoro::Task<ProcessResult> run(QString program, QStringList arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!co_await qCoro(process).waitForStarted())
        co_return result;
    if (!co_await qCoro(process).waitForFinished(std::chrono::milliseconds(timeoutMs))) {
        process.kill();
        // Killing is asynchronous; this second wait lets the exit status and remaining output
        // settle. A killed process then reports -1.
        co_await qCoro(process).waitForFinished();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return result;
}

Peer::~Peer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

// Yields 0 if the process stops or 15 seconds pass without a usable line. "PORT 8080" gives 8080.
QCoro::Task<quint16> Peer::startAnnounced(QString program, QStringList arguments)
{
    m_process = std::make_unique<QProcess>();
    m_process->start(program, arguments);
    quint16 port = 0;
    co_await waitUntil(
        [&] {
            for (const QString &line : lines())
                if (line.startsWith(QLatin1String("PORT ")))
                    port = line.mid(5).toUShort();
            return port != 0 || m_process->state() == QProcess::NotRunning;
        },
        15'000);
    co_return port;
}

QCoro::Task<bool> Peer::startListening(QString program, QStringList arguments, quint16 port)
{
    m_process = std::make_unique<QProcess>();
    m_process->start(program, arguments);
    co_return co_await portAccepts(port);
}

QStringList Peer::lines()
{
    // Reading drains the process buffer, so output is accumulated here and each call can return
    // the earlier lines again.
    if (m_process)
        m_out += m_process->readAllStandardOutput();
    return QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts);
}

QCoro::Task<bool> portAccepts(quint16 port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        // A refused connection falls back to the unconnected state, which ends this wait early and
        // leads to a retry with a new socket.
        if (co_await waitUntil([&] { return probe.state() == QAbstractSocket::ConnectedState
                                            || probe.state() == QAbstractSocket::UnconnectedState; },
                               1000)
            && probe.state() == QAbstractSocket::ConnectedState)
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return false;
}

quint16 startShadowsocks(Peer &server, Peer &local)
{
    if (!haveProgram("ss-server") || !haveProgram("ss-local"))
        return 0;
    const QStringList cipher = {"-k", "test-only-password", "-m", "aes-256-gcm"};
    const quint16 serverPort = freePort();
    if (!wait(server.startListening("ss-server", QStringList{"-s", "127.0.0.1", "-p", QString::number(serverPort)} + cipher, serverPort)))
        return 0;
    const quint16 localPort = freePort();
    const QStringList arguments = QStringList{"-s", "127.0.0.1", "-p", QString::number(serverPort), "-b", "127.0.0.1", "-l",
                                              QString::number(localPort)}
                                  + cipher;
    return wait(local.startListening("ss-local", arguments, localPort)) ? localPort : 0;
}

HttpOrigin::HttpOrigin(QByteArray body)
    : m_body(std::move(body))
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection())
            serve(socket);
    });
}

quint16 HttpOrigin::start(const QHostAddress &address)
{
    listen(address, 0);
    return serverPort();
}

QByteArray HttpOrigin::rawReceived() const
{
    QByteArray all;
    for (const QByteArray &bytes : m_partial)
        all += bytes;
    return all;
}

void HttpOrigin::serve(QTcpSocket *socket)
{
    // The handler keeps an index, which stays right when later connections append their own
    // buffers.
    const size_t index = m_partial.size();
    m_partial.emplace_back();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
        QByteArray &received = m_partial[index];
        received += socket->readAll();
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : received.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The body may arrive in later reads. With the header end at 60 and a length of 10,
        // nothing is answered before 74 bytes are in.
        if (received.size() < headerEnd + 4 + length)
            return;
        // Emptying the buffer means rawReceived() shows only bytes not yet taken as a request.
        m_requests.push_back(std::exchange(received, {}));
        const QByteArray request = m_requests.back();
        const QByteArray target = request.split(' ').value(1);
        // A target of "/size/1000" is answered with 1000 pattern bytes, any other with the fixed
        // body.
        const QByteArray body = target.startsWith("/size/") ? pattern(target.mid(6).toLongLong()) : m_body;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the queued response has been written.
        socket->disconnectFromHost();
    });
}

// Only one capture may exist at a time: a second would save captureMessage as its own previous
// handler, and forwarding would recurse.
LogCapture::LogCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("ravo.proxy.debug=true"));
    previousHandler = qInstallMessageHandler(captureMessage);
    clear();
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&logMutex);
    return logLines;
}

bool LogCapture::contains(const QString &text) const
{
    return count(text) > 0;
}

// Matches the beginning of a line only, and contains() inherits this.
int LogCapture::count(const QString &text) const
{
    int n = 0;
    for (const QString &line : lines())
        if (line.startsWith(text))
            ++n;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
}

RawClient::RawClient(quint16 port)
{
    connect(&socket, &QTcpSocket::readyRead, this, [this] { received += socket.readAll(); });
    connect(&socket, &QTcpSocket::disconnected, this, [this] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
}

void RawClient::send(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

bool RawClient::waitClosed(int ms)
{
    return wait(waitUntil([this] { return closed; }, ms));
}

bool RawClient::waitReceived(qsizetype size, int ms)
{
    return wait(waitUntil([this, size] { return received.size() >= size; }, ms));
}

QStringList curlBase()
{
    return {"-sS", "--max-time", "30", "--noproxy", ""};
}

void pause(int ms)
{
    wait(QCoro::sleepFor(std::chrono::milliseconds(ms)));
}

// The byte at offset i is i % 256, since the 65536-byte block holds whole cycles. A size of 70000
// takes one full block plus 4464 bytes.
QByteArray pattern(qint64 size)
{
    QByteArray block(256 * 256, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i % 256);
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out += block.left(size - out.size());
    return out;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

qint64 memoryInUse()
{
#if RAVO_TEST_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
#endif
}

} // namespace ravo::proxy::test
