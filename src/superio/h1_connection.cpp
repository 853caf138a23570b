/*
 * Carries one request at a time over a socket and turns the answer into a head and a body stream.
 * send() waits for its turn, writes the whole request and lets readHead() parse the head and
 * choose the framing; H1BodyStream then pulls the body through readBody(). All reads go through
 * _in, which fill() tops up from the socket, so bytes that arrive early wait there for the next
 * step. _busy stays set from send() until the end of the body is read, when release() hands the
 * connection to the next waiter, leaves it idle or closes it.
 */
#include "superio/h1_connection.h"

#include "http/body_stream.h"
#include "http/cancel_token.h"
#include "http/transport_error.h"
#include "superio/socket_io.h"

namespace ravo::superio {

using http::TransportError;

namespace {

class H1BodyStream : public http::BodyStream {
public:
    H1BodyStream(std::shared_ptr<H1Connection> connection, http::Request request)
        : _connection(std::move(connection)), _request(std::move(request))
    {
    }
    ~H1BodyStream() override
    {
        // _done is set by the read that reports the end, not by the one that delivers the last
        // bytes. A reader that stops before that closes the connection.
        if (!_done)
            _connection->abandonBody();
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (_done)
            co_return std::nullopt;
        try {
            std::optional<QByteArray> chunk = co_await _connection->readBody(_request);
            _done = !chunk;
            co_return chunk;
        } catch (...) {
            // After a failed read the position in the response is lost, so the connection cannot
            // serve another request. _done keeps the destructor from closing it a second time.
            _done = true;
            _connection->terminate();
            throw;
        }
    }

private:
    std::shared_ptr<H1Connection> _connection;
    http::Request _request;
    bool _done = false;
};

std::optional<int> parseStatusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = line.split(' ');
    // The length check refuses "0200"; "099" passes it but fails the lower bound of 100 below.
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1.") || parts[1].size() != 3)
        return std::nullopt;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    return ok && status >= 100 ? std::optional<int>(status) : std::nullopt;
}

QByteArray requestTarget(const QUrl &url)
{
    // Path /a with query b=c gives "/a?b=c". A URL without a path gives "/", because the request
    // line needs a target.
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return target;
}

} // namespace

std::shared_ptr<H1Connection> H1Connection::start(std::unique_ptr<QAbstractSocket> socket)
{
    return std::shared_ptr<H1Connection>(new H1Connection(std::move(socket)));
}

H1Connection::H1Connection(std::unique_ptr<QAbstractSocket> socket) : _socket(std::move(socket)) {}

H1Connection::~H1Connection()
{
    _socket->abort();
}

bool H1Connection::isOpen() const
{
    return !_closed && !_finishing && _socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<bool> H1Connection::fill(const http::Request &request)
{
    const bool readable = co_await waitReadable(*_socket, request.receiveTimeout);
    // Cancelling aborts the socket, so the token is checked before the result of the wait;
    // otherwise a cancelled request would be reported as a closed connection.
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw TransportError::cancelled(request.cancelToken->reason());
    if (!readable)
        co_return false;
    _in += _socket->readAll();
    co_return true;
}

QCoro::Task<QByteArray> H1Connection::readLine(const http::Request &request)
{
    while (true) {
        // Bytes after the line stay in _in: they are the next line or the start of the body.
        const qsizetype end = _in.indexOf("\r\n");
        if (end >= 0) {
            QByteArray line = _in.left(end);
            _in.remove(0, end + 2);
            co_return line;
        }
        // Reached only when no complete line is buffered, so it bounds a line that does not end:
        // 64 * 1024 = 65536 bytes.
        if (_in.size() > maxHeaderBytes)
            throw TransportError::connection(QStringLiteral("The response header block is larger than %1 bytes.")
                                                 .arg(maxHeaderBytes));
        const bool more = co_await fill(request);
        if (!more)
            throw TransportError::connection(QStringLiteral("The server closed the connection mid-response."));
    }
}

QCoro::Task<QByteArray> H1Connection::take(const http::Request &request, qsizetype most)
{
    // Buffered bytes are handed out without touching the socket, so what arrived before the server
    // closed is delivered before the close is noticed.
    if (_in.isEmpty()) {
        const bool more = co_await fill(request);
        if (!more) {
            // Without a length or chunks, the close itself marks the end of the body, and the
            // empty result tells readBody() so. In the other framings bytes are still owed, which
            // makes the close an error.
            if (_framing == Framing::UntilClose)
                co_return QByteArray();
            throw TransportError::connection(QStringLiteral("The server closed the connection mid-body."));
        }
    }
    QByteArray part = _in.left(most);
    _in.remove(0, part.size());
    co_return part;
}

QCoro::Task<> H1Connection::readHead(const http::Request &request, http::ResponseHead &head)
{
    // Runs on across informational heads, so a long series of them reaches the limit as well.
    qsizetype headerBytes = 0;
    std::optional<int> status;
    while (!status || *status < 200) { // informational heads are skipped
        const QByteArray statusLine = co_await readLine(request);
        status = parseStatusLine(statusLine);
        if (!status)
            throw TransportError::connection(QStringLiteral("The response status line is malformed."));
        // The reason phrase may contain spaces: "HTTP/1.1 404 Not Found" splits into four parts,
        // and the last two are joined again.
        head.statusMessage = QString::fromLatin1(statusLine.split(' ').mid(2).join(' '));
        // Drops the fields of an informational head that came before.
        head.headers = {};
        while (true) {
            const QByteArray line = co_await readLine(request);
            headerBytes += line.size() + 2;
            if (headerBytes > maxHeaderBytes)
                throw TransportError::connection(
                    QStringLiteral("The response header block is larger than %1 bytes.").arg(maxHeaderBytes));
            if (line.isEmpty())
                break;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                throw TransportError::connection(QStringLiteral("A response header line is malformed."));
            head.headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
    }
    head.statusCode = *status;

    _keepAlive = head.headers.value("connection").value_or(QByteArray()).toLower() != "close";
    _chunksDone = false;
    // Decided before the length headers are looked at, because these answers have no body whatever
    // the headers say. A HEAD answer may carry the Content-Length of the body it leaves out, and
    // those bytes would never come.
    const bool noBody = request.method == "HEAD" || head.statusCode == 204 || head.statusCode == 304;
    if (noBody) {
        _framing = Framing::None;
    } else if (head.headers.value("transfer-encoding").value_or(QByteArray()).toLower().contains("chunked")) {
        // Tested before Content-Length, so chunked framing wins when both are present. A
        // _remaining of 0 means that a size line comes next.
        _framing = Framing::Chunked;
        _remaining = 0;
    } else if (auto length = head.headers.value("content-length")) {
        bool ok = false;
        _remaining = length->trimmed().toLongLong(&ok);
        if (!ok || _remaining < 0)
            throw TransportError::connection(QStringLiteral("The response Content-Length is malformed."));
        _framing = Framing::Length;
    } else {
        _framing = Framing::UntilClose;
        // The close that ends this body also ends the connection.
        _keepAlive = false;
    }
}

QCoro::Task<http::ResponseHead> H1Connection::send(http::Request request)
{
    // A loop, because another sender may have taken the connection between the wake-up and this
    // test. terminate() wakes the waiters too, and they then fail the isOpen() check below.
    while (_busy) {
        http::Deferred<http::Done> turn;
        _queue.append(turn);
        co_await turn;
    }
    if (!isOpen())
        throw TransportError::connection(QStringLiteral("The connection is closed."));
    _busy = true;
    setActive(true);

    QByteArray message = request.method + ' ' + requestTarget(request.url) + " HTTP/1.1\r\n";
    message += "host: " + request.url.authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
    for (const auto &[name, value] : request.headers.fields()) {
        // Host and length are written here from the URL and the data, and the body is sent
        // unchunked, so the caller's own values could repeat or contradict them.
        if (name != "host" && name != "content-length" && name != "transfer-encoding")
            message += name + ": " + value + "\r\n";
    }
    // An empty POST or PUT still announces a length of 0, which tells the server that no body
    // follows.
    if (!request.data.isEmpty() || request.method == "POST" || request.method == "PUT")
        message += "content-length: " + QByteArray::number(request.data.size()) + "\r\n";
    message += "\r\n" + request.data;
    _socket->write(message);

    // Covers the wait for the head; readBody() subscribes again for each of its calls.
    http::CancelSubscription cancel(request.cancelToken, [this] { _socket->abort(); });
    http::ResponseHead head;
    try {
        co_await readHead(request, head);
    } catch (...) {
        terminate();
        throw;
    }
    if (_framing == Framing::None) {
        // With no body there is no later read that would release the connection, so it happens
        // here.
        release(_keepAlive);
        head.body = http::BodyStream::fromBytes({});
    } else {
        head.body = std::make_shared<H1BodyStream>(shared_from_this(), request);
    }
    co_return head;
}

QCoro::Task<std::optional<QByteArray>> H1Connection::readBody(const http::Request &request)
{
    http::CancelSubscription cancel(request.cancelToken, [this] { _socket->abort(); });
    switch (_framing) {
    case Framing::None:
        co_return std::nullopt;
    case Framing::Length: {
        // The end is reported by the call after the one that took the last bytes, and the
        // connection becomes free only then.
        if (_remaining == 0) {
            release(_keepAlive);
            co_return std::nullopt;
        }
        // A part is at most 1 << 20 = 1048576 bytes, however long the body is.
        QByteArray part = co_await take(request, qsizetype(std::min<qint64>(_remaining, 1 << 20)));
        _remaining -= part.size();
        co_return part;
    }
    case Framing::UntilClose: {
        QByteArray part = co_await take(request, 1 << 20);
        if (part.isEmpty()) {
            release(false);
            co_return std::nullopt;
        }
        co_return part;
    }
    case Framing::Chunked:
        break;
    }
    if (_remaining == 0) {
        if (_chunksDone) {
            release(_keepAlive);
            co_return std::nullopt;
        }
        const QByteArray sizeLine = co_await readLine(request);
        bool ok = false;
        // The size is hexadecimal and may be followed by extensions after a semicolon: "1a;x=1"
        // gives 26.
        _remaining = sizeLine.split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || _remaining < 0)
            throw TransportError::connection(QStringLiteral("A response chunk size is malformed."));
        if (_remaining == 0) {
            while (true) { // trailers are not used
                const QByteArray trailer = co_await readLine(request);
                if (trailer.isEmpty())
                    break;
            }
            _chunksDone = true;
            release(_keepAlive);
            co_return std::nullopt;
        }
    }
    QByteArray part = co_await take(request, qsizetype(std::min<qint64>(_remaining, 1 << 20)));
    _remaining -= part.size();
    // The data of a chunk is followed by a line break of its own, which must be consumed before
    // the next size line can be read.
    if (_remaining == 0) {
        const QByteArray end = co_await readLine(request);
        if (!end.isEmpty())
            throw TransportError::connection(QStringLiteral("A response chunk is not terminated."));
    }
    co_return part;
}

void H1Connection::release(bool reusable)
{
    _busy = false;
    _framing = Framing::None;
    // finish() leaves a busy connection alone, so its request for closing is carried out here.
    if (!reusable || _finishing) {
        terminate();
        return;
    }
    if (!_queue.isEmpty()) {
        // _busy is already false, so the woken sender finds the connection free. setActive(false)
        // is skipped because work goes straight on.
        _queue.takeFirst().resolve({});
        return;
    }
    setActive(false);
}

void H1Connection::abandonBody()
{
    // The rest of the body would have to be read to reuse the connection.
    terminate();
}

void H1Connection::finish()
{
    _finishing = true;
    if (!_busy)
        terminate();
}

void H1Connection::terminate()
{
    _closed = true;
    _busy = false;
    _socket->disconnectFromHost();
    // The list is emptied before anyone is woken, so a woken sender that touches _queue cannot
    // disturb the loop.
    for (auto &waiter : std::exchange(_queue, {}))
        waiter.resolve({});
    setActive(false);
}

} // namespace ravo::superio
