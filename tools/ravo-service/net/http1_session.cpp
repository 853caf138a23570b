/*
 * Turns the bytes of one socket into requests for a handler and writes the answers back. Incoming
 * data collects in _buffer, parseHead() fills _current from the head, and processBuffer() waits
 * for the whole body before handing the request over. While _busy is set parsing stands still, so
 * answers keep the order of the requests; respond() clears it and goes on with bytes already
 * buffered. Errors found while parsing also leave through respond(), and they end the connection.
 */
#include "net/http1_session.h"

#include <QJsonObject>
#include <QTcpSocket>

namespace ravo::service {
namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // The status line still gets some text for an unlisted code: 418 gives "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

} // namespace

Http1Session::Http1Session(QTcpSocket *socket, RequestHandler *handler, QByteArray protocol,
                           QObject *parent)
    : QObject(parent), _socket(socket), _handler(handler), _protocol(std::move(protocol))
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &Http1Session::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A peer that stops half-way through a request must not hold the connection forever.
    _idle.setSingleShot(true);
    _idle.setInterval(kIdleTimeoutMs);
    connect(&_idle, &QTimer::timeout, this, [this] {
        // No abort while the handler still owes an answer; respond() starts the timer again once
        // the answer is written.
        if (_socket && !_busy)
            _socket->abort();
    });
    _idle.start();
    // Bytes that arrived before the connect above may raise no further readyRead, so they are
    // picked up here.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

void Http1Session::onReadyRead()
{
    if (!_socket)
        return;
    _buffer.append(_socket->readAll());
    _idle.start();
    processBuffer();
}

void Http1Session::processBuffer()
{
    while (!_busy && _socket && _socket->state() == QAbstractSocket::ConnectedState) {
        if (_headLength < 0) {
            const Parse head = parseHead();
            if (head != Parse::Ready)
                return;
        }
        // _headLength stays set while the body is incomplete, so the next read does not parse the
        // head again.
        if (_buffer.size() < _headLength + _bodyLength)
            return;
        _current.body = _buffer.mid(_headLength, _bodyLength);
        _buffer.remove(0, _headLength + _bodyLength);
        _headLength = -1;
        // Set before the call because the handler may answer at once, and the responder below
        // ignores answers while _busy is false.
        _busy = true;
        const quint64 generation = ++_generation;
        QPointer<Http1Session> guard(this);
        _handler->handle(_current, [guard, generation](HttpResponse response) {
            // Drops a late or repeated answer: the session may be gone, the request already
            // answered, or a newer request in progress.
            if (guard && guard->_generation == generation && guard->_busy)
                guard->respond(response);
        });
    }
}

Http1Session::Parse Http1Session::parseHead()
{
    const qsizetype end = _buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (_buffer.size() > kMaxHeaderBytes) {
            fail(431, "request head too large");
            return Parse::Failed;
        }
        return Parse::NeedMore;
    }
    if (end > kMaxHeaderBytes) {
        fail(431, "request head too large");
        return Parse::Failed;
    }
    // Splitting at '\n' leaves a '\r' on the lines, which the trimmed() calls below remove.
    const QList<QByteArray> lines = _buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        fail(400, "malformed request line");
        return Parse::Failed;
    }
    _current = HttpRequest();
    _current.protocol = _protocol;
    _current.method = requestLine[0];
    const QByteArray &target = requestLine[1];
    const qsizetype mark = target.indexOf('?');
    _current.path = mark < 0 ? target : target.left(mark);
    _current.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    // HTTP/1.1 stays open by default and other versions close; a connection header below can
    // override either.
    _keepAlive = requestLine[2] == "HTTP/1.1";
    _bodyLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(400, "malformed header line");
            return Parse::Failed;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        _current.headers.append({name, value});
        if (name == "content-length") {
            bool ok = false;
            _bodyLength = value.toLongLong(&ok);
            if (!ok || _bodyLength < 0) {
                fail(400, "bad content-length");
                return Parse::Failed;
            }
        } else if (name == "transfer-encoding" && value.toLower() != "identity") {
            // A chunked body has no length up front, so processBuffer() could not tell where the
            // next request begins.
            fail(501, "transfer-encoding is not supported; send a content-length");
            return Parse::Failed;
        } else if (name == "connection") {
            const QByteArray token = value.toLower();
            if (token == "close")
                _keepAlive = false;
            else if (token == "keep-alive")
                _keepAlive = true;
        }
    }
    // Refused before waiting for the body. The unread body does no harm to later parsing, because
    // fail() closes the connection.
    if (_bodyLength > kMaxBodyBytes) {
        fail(413, "request body too large");
        return Parse::Failed;
    }
    // The 4 covers the blank line's "\r\n\r\n". For "GET / HTTP/1.1\r\nHost: a\r\n\r\n" end is 23
    // and the head takes 27 bytes; with a 5-byte body processBuffer() waits for 32.
    _headLength = end + 4;
    return Parse::Ready;
}

void Http1Session::respond(const HttpResponse &response)
{
    _busy = false;
    if (!_socket)
        return;
    if (response.dropConnection) {
        _socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "content-length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += _keepAlive ? "connection: keep-alive\r\n" : "connection: close\r\n";
    out += "\r\n";
    _socket->write(out);
    _socket->write(response.body);
    _idle.start();
    if (!_keepAlive) {
        // Unlike abort(), this lets the answer written above drain before the socket closes.
        _socket->disconnectFromHost();
        return;
    }
    // A pipelined request may already be complete in _buffer, and no new readyRead would announce
    // it.
    processBuffer();
}

void Http1Session::fail(int status, const QByteArray &message)
{
    // The position of the next request is unknown after a bad head, so the connection must close.
    // A 400 sends {"error":{"code":-400,"message":...}}.
    _keepAlive = false;
    _busy = true;
    QJsonObject error{{"code", -status}, {"message", QString::fromUtf8(message)}};
    respond(HttpResponse::json(status, QJsonObject{{"error", error}}));
}

} // namespace ravo::service
