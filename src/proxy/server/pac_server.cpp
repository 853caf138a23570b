/*
 * Answers loopback HTTP requests for one path with a script built from a template, a port and two
 * rule lists. start() loads the lists and binds; each accepted socket then passes through serve(),
 * which collects bytes until the header ends, and answer(), which picks the status, writes the
 * reply and closes. The lists are read once per start, so edits to them show only after stop() and
 * start(), while the template is read again for each request that gets as far as needing it.
 */
#include "proxy/server/pac_server.h"

#include "proxy/log.h"
#include "proxy/server/pac_script.h"
#include "proxy/server/raw_socket.h"
#include "proxy/user_rules.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace ravo::proxy {

namespace {

constexpr qsizetype kMaxRequestSize = 16 * 1024;

// Content-Length gives the size of the body even when withBody is false, since a HEAD reply may
// announce the length a GET would send.
QByteArray response(QByteArrayView status, QByteArrayView contentType, const QByteArray &body, bool withBody)
{
    QByteArray out = "HTTP/1.1 " + status.toByteArray() + "\r\nContent-Type: " + contentType.toByteArray()
                     + "\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (withBody)
        out += body;
    return out;
}

} // namespace

const QString PacServer::pacPath = QStringLiteral("/gfwlist.pac");
const QString PacServer::defaultTemplatePath = QStringLiteral(":/Ravo/assets/acls/gfwlist.pac");

QString PacServer::defaultRulesDir()
{
    return user_rules::defaultDir();
}

PacServer::PacServer(quint16 port, quint16 proxyPort, QString rulesDir, QString templatePath)
    : m_port(port), m_proxyPort(proxyPort), m_rulesDir(std::move(rulesDir)), m_templatePath(std::move(templatePath))
{
}

PacServer::~PacServer() = default;

QCoro::Task<> PacServer::start()
{
    if (m_server)
        co_return;
    readUsrCfg();
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, m_port))
        throw SocketError(server->errorString().toStdString());
    connect(server.get(), &QTcpServer::newConnection, this, [this, raw = server.get()] {
        while (QTcpSocket *socket = raw->nextPendingConnection())
            serve(socket);
    });
    connect(server.get(), &QTcpServer::acceptError, this, [](QAbstractSocket::SocketError error) {
        qCWarning(lcProxy) << "pac server error." << error;
    });
    // Kept only once listen() has succeeded, so a failed start leaves m_server null and start()
    // can be tried again.
    m_server = std::move(server);
}

QCoro::Task<> PacServer::stop()
{
    // Emptying the member first makes a repeated stop() do nothing. Accepted sockets are children
    // of the QTcpServer, so those still open are destroyed with it when this local pointer ends.
    auto server = std::move(m_server);
    if (server) {
        server->close();
        qCDebug(lcProxy) << "pac server done.";
    }
    co_return;
}

bool PacServer::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 PacServer::port() const
{
    // With a configured port of 0 the real number, and so a usable pacUrl(), exists only while
    // listening.
    return isListening() ? m_server->serverPort() : m_port;
}

QString PacServer::pacUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pacPath);
}

void PacServer::readUsrCfg()
{
    const QDir dir(m_rulesDir);
    m_directRules = readRuleFile(dir.filePath(user_rules::fileName(RuleStrategy::direct)));
    m_proxyRules = readRuleFile(dir.filePath(user_rules::fileName(RuleStrategy::proxy)));
}

void PacServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            qCWarning(lcProxy) << "pac server error." << socket->errorString();
    });
    // Counts from acceptance and is not reset by incoming data, so it also cuts off a client that
    // is slow to take its reply. With the socket as context, the timer lapses if the socket is
    // deleted earlier.
    QTimer::singleShot(requestTimeout, socket, [socket] { socket->abort(); });
    // One request per connection: collected until its header ends, answered, then closed.
    struct Request
    {
        QByteArray bytes;
        bool answered = false;
    };
    auto request = std::make_shared<Request>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        const QByteArray received = socket->readAll();
        if (request->answered)
            return;
        request->bytes += received;
        // Past the limit the client is answered from what has arrived: 16385 bytes without a blank
        // line still go to answer(), which looks at the first line only.
        if (!request->bytes.contains("\r\n\r\n") && request->bytes.size() <= kMaxRequestSize)
            return;
        request->answered = true;
        answer(socket, request->bytes);
    });
}

void PacServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    const qsizetype lineEnd = request.indexOf("\r\n");
    const QByteArray line = lineEnd < 0 ? request : request.left(lineEnd);
    // "GET /gfwlist.pac?x HTTP/1.1" gives three parts and the path /gfwlist.pac; a doubled space
    // adds an empty part and leads to 400.
    const QList<QByteArray> parts = line.split(' ');
    QByteArray reply;
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/")) {
        reply = response("400 Bad Request", "text/plain", "Bad Request", true);
    } else {
        const bool withBody = parts[0] != "HEAD";
        const QByteArray target = parts[1];
        const qsizetype query = target.indexOf('?');
        const QByteArray path = query < 0 ? target : target.left(query);
        if (path != pacPath.toLatin1()) {
            reply = response("404 Not Found", "text/plain", "Not Found", withBody);
        } else {
            QFile file(m_templatePath);
            if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcProxy).noquote() << "pac template unreadable:" << m_templatePath << file.errorString();
                reply = response("500 Internal Server Error", "text/plain", "Internal Server Error", withBody);
            } else {
                reply = response("200 OK", "application/x-ns-proxy-autoconfig",
                                 renderPac(file.readAll(), m_proxyPort, m_directRules, m_proxyRules), withBody);
            }
        }
    }
    socket->write(reply);
    // Unlike abort(), this lets the queued reply go out before the connection closes.
    socket->disconnectFromHost();
}

} // namespace ravo::proxy
