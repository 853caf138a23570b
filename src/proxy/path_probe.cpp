#include "proxy/path_probe.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>

#include <coroutine>

namespace ravo::proxy {

namespace {

// One probe's socket and its outcome, reported once.
class ProbeRun : public QObject
{
    Q_OBJECT
public:
    ProbeRun(int socksPort, const QUrl &target, std::chrono::milliseconds timeout, QObject *parent)
        : QObject(parent), m_target(target)
    {
        QTimer::singleShot(timeout, this, [this] { finish(false); });
        m_socket.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), quint16(socksPort)));
        connect(&m_socket, &QAbstractSocket::errorOccurred, this, [this] { finish(false); });
        connect(&m_socket, &QAbstractSocket::disconnected, this, [this] { finish(false); });
    }

    void start()
    {
        const bool secure = m_target.scheme() == QLatin1String("https");
        const quint16 port = quint16(m_target.port(secure ? 443 : 80));
        if (secure) {
            // A certificate to judge means the server's handshake came back through the tunnel.
            connect(&m_socket, &QSslSocket::sslErrors, this, [this] { finish(true); });
            connect(&m_socket, &QSslSocket::encrypted, this, [this] { finish(true); });
            m_socket.connectToHostEncrypted(m_target.host(), port);
            return;
        }
        connect(&m_socket, &QAbstractSocket::connected, this, [this] {
            const QByteArray path = m_target.path(QUrl::FullyEncoded).isEmpty() ? "/" : m_target.path(QUrl::FullyEncoded).toLatin1();
            m_socket.write("HEAD " + path + " HTTP/1.1\r\nHost: " + m_target.host().toLatin1() +
                           "\r\nConnection: close\r\n\r\n");
        });
        connect(&m_socket, &QIODevice::readyRead, this, [this] {
            if (m_socket.bytesAvailable() >= 5)
                finish(m_socket.read(5) == "HTTP/");
        });
        m_socket.connectToHost(m_target.host(), port);
    }

    bool done() const { return m_done; }
    bool works() const { return m_works; }

signals:
    void finished();

private:
    void finish(bool works)
    {
        if (std::exchange(m_done, true))
            return;
        m_works = works;
        m_socket.abort();
        emit finished();
    }

    QUrl m_target;
    QSslSocket m_socket;
    bool m_done = false;
    bool m_works = false;
};

// Until the run has its outcome; a run that goes away first never resumes the waiting coroutine.
struct Outcome
{
    ProbeRun *run;
    bool await_ready() const { return run->done(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(run, &ProbeRun::finished, run, [waiting] { waiting.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const {}
};

} // namespace

QCoro::Task<bool> probeThroughSocks(QObject *context, int socksPort, QUrl target, std::chrono::milliseconds timeout)
{
    if (!target.isValid() || target.host().isEmpty())
        co_return false;
    auto *run = new ProbeRun(socksPort, target, timeout, context);
    QTimer::singleShot(0, run, &ProbeRun::start);
    co_await Outcome{run};
    const bool works = run->works();
    run->deleteLater();
    co_return works;
}

} // namespace ravo::proxy

#include "path_probe.moc"
