/*
 * Finds out which way traffic really goes under the app's routing settings, and reads those
 * settings and the listening programs for the tests. routes() serves a small page on loopback, has
 * a headless Chromium load it under a given PAC address, and notes for each picture which program
 * opened the connection: the browser itself for a direct fetch, or the proxy that fetched it on
 * the browser's behalf. That name comes from Linux's /proc, so both ends must be on this machine
 * and the connection must still be open when it is looked up.
 */
#include "routing_harness.h"

#include "core/preferences.h"
#include "core/registry.h"
#include "services/setting_service.h"
#include "wait.h"

#include <QCoro/QCoroProcess>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

namespace ravo::testing {

namespace {

// The program holding the client end of a loopback connection to serverPort from
// clientPort: the socket's inode in /proc/net/tcp, then the process with that socket open.
QString clientProgram(quint16 clientPort, quint16 serverPort)
{
    // This table lists IPv4 sockets only, which is why routes() listens on IPv4 addresses alone.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QByteArray inode;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10)
            continue;
        // The heading row has enough fields to get this far, but its address column holds no port,
        // so the conversion fails and ok rejects it.
        bool ok = false;
        // Addresses are written as hex pairs: "0100007F:1F90" is port 8080.
        const quint16 local = fields[1].split(':').value(1).toUShort(&ok, 16);
        const quint16 remote = fields[2].split(':').value(1).toUShort(nullptr, 16);
        // A loopback connection has two rows with the ports swapped; requiring the client's port
        // on the local side picks the client's row.
        if (ok && local == clientPort && remote == serverPort) {
            inode = fields[9];
            break;
        }
    }
    if (inode.isEmpty())
        return {};
    const QString wanted = QStringLiteral("socket:[%1]").arg(QString::fromLatin1(inode));
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // The links in fd point to names like "socket:[12345]" that are no real paths. Qt counts
        // such broken links as system entries, so they are listed only with QDir::System.
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
            char target[64] = {};
            // readlink adds no terminating zero, so the returned length marks the end. A target
            // cut off at 63 bytes cannot equal the much shorter wanted text.
            const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
            if (length <= 0 || QString::fromLatin1(target, length) != wanted)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly))
                return QString::fromUtf8(comm.readAll()).trimmed();
        }
    }
    return {};
}

// A page whose pictures live on the given hosts; records which program fetched each one.
class PictureOrigin : public QObject
{
public:
    // The first successful listen, with port 0, lets the system choose a port; the other addresses
    // must then take the same one, as the page uses a single port for all hosts. An address that
    // cannot be bound is left out.
    explicit PictureOrigin(const QList<QHostAddress> &addresses)
    {
        for (const QHostAddress &address : addresses) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(address, m_port))
                continue;
            m_port = server->serverPort();
            connect(server.get(), &QTcpServer::newConnection, this, [this, raw = server.get()] {
                // One signal may stand for several waiting connections, so the queue is emptied.
                while (QTcpSocket *socket = raw->nextPendingConnection())
                    serve(socket);
            });
            m_servers.push_back(std::move(server));
        }
    }
    quint16 port() const { return m_port; }
    void setHosts(const QStringList &hosts) { m_hosts = hosts; }
    const QVariantMap &fetchedBy() const { return m_fetchedBy; }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Peeking leaves the bytes in the socket, so a request arriving in pieces is seen
            // whole on a later readyRead. It is answered once the blank line after its headers
            // lies within the first 16 KiB.
            const QByteArray request = socket->peek(16 * 1024);
            if (!request.contains("\r\n\r\n"))
                return;
            socket->readAll();
            answer(socket, request);
        });
    }
    // Serves the page for "/" and a picture for any other path. The host travels in the query:
    // "/p.gif?example" is recorded under "example".
    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        QByteArray body = "<html><body>";
        QByteArray type = "text/html";
        const QByteArray path = request.split(' ').value(1);
        if (path == "/") {
            for (const QString &host : m_hosts)
                body += QStringLiteral("<img src=\"http://%1:%2/p.gif?%1\">").arg(host).arg(m_port).toUtf8();
        } else {
            const QString host = QString::fromUtf8(path.mid(path.indexOf('?') + 1));
            // Must come before the answer is sent and the connection closed, while the client's
            // socket can still be found in /proc.
            m_fetchedBy.insert(host, clientProgram(socket->peerPort(), socket->localPort()));
            body = QByteArray::fromBase64("R0lGODlhAQABAAAAACw=");
            type = "image/gif";
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written. One request per connection gives every
        // picture a client port of its own to look up.
        socket->disconnectFromHost();
    }

    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    quint16 m_port = 0;
    QStringList m_hosts;
    QVariantMap m_fetchedBy;
};

} // namespace

RoutingHarness::RoutingHarness(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

// Turns whichever type the preference holds into a QVariant; a key that is not stored gives an
// invalid one.
QVariant RoutingHarness::setting(const QString &key) const
{
    const std::optional<Preferences::Value> stored = m_registry.get<SettingService>().store().value(key);
    if (!stored)
        return {};
    return std::visit([](const auto &value) { return QVariant::fromValue(value); }, *stored);
}

QStringList RoutingHarness::listeners(int port) const
{
    QProcess lsof;
    // With -Fc lsof prints one field per line, led by a letter: "p812" for the process,
    // "cchromium" for its command. The -a makes both conditions apply together.
    lsof.start(QStringLiteral("lsof"),
               {"-nP", "-a", QStringLiteral("-iTCP:%1").arg(port), "-sTCP:LISTEN", "-Fc"});
    lsof.waitForFinished(10'000);
    QStringList programs;
    for (const QByteArray &line : lsof.readAllStandardOutput().split('\n')) {
        if (line.startsWith('c'))
            programs << QString::fromUtf8(line.mid(1));
    }
    return programs;
}

// The probe closes again before the return, so the port is free but not reserved. Gives 0 when
// none from 23000 to 23999 can be bound.
int RoutingHarness::freePort() const
{
    for (quint16 port = 23000; port < 24000; ++port) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

QString RoutingHarness::loopbackName() const
{
    const QString name = QHostInfo::localHostName();
    const QList<QHostAddress> addresses = QHostInfo::fromName(name).addresses();
    const bool loopback = !addresses.isEmpty() && std::all_of(addresses.cbegin(), addresses.cend(), [](const QHostAddress &a) {
        return a.isLoopback();
    });
    return loopback && !name.contains(u'.') ? name : QString();
}

QVariantMap RoutingHarness::routes(const QString &pacUrl, const QStringList &hosts)
{
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    for (const QHostAddress &address : QHostInfo::fromName(loopbackName()).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !addresses.contains(address))
            addresses << address;
    }
    PictureOrigin origin(addresses);
    origin.setHosts(hosts);
    // Declared before the process, so the browser object is destroyed first and its profile folder
    // is removed after it.
    QTemporaryDir profile;
    QProcess chromium;
    chromium.start(QStringLiteral("chromium"),
                   {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                    "--disable-dev-shm-usage", "--no-first-run", "--user-data-dir=" + profile.path(),
                    "--proxy-pac-url=" + pacUrl,
                    // Direct names resolve here; proxied ones at the far end of the tunnel.
                    "--host-resolver-rules=MAP * 127.0.0.1", "--dump-dom",
                    QStringLiteral("http://127.0.0.1:%1/").arg(origin.port())});
    // The page's server runs on this event loop: wait without blocking it.
    test::wait([](QProcess &process) -> QCoro::Task<> { co_await qCoro(process).waitForFinished(60'000); }(chromium));
    // A failed run is only reported; the fetches recorded up to then are still returned.
    if (chromium.exitCode() != 0)
        qWarning("chromium: %s", chromium.readAllStandardError().constData());
    // Every host asked for gets an entry, with an empty string where no fetch was seen or no
    // program was found.
    QVariantMap routes;
    for (const QString &host : hosts)
        routes.insert(host, origin.fetchedBy().value(host).toString());
    return routes;
}

} // namespace ravo::testing
