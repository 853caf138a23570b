#include "superio/h2_connection.h"

#include "http/body_stream.h"
#include "http/cancel_token.h"
#include "http/deferred.h"
#include "http/transport_error.h"

#include <nghttp2/nghttp2.h>

#include <cstring>

namespace ravo::superio {

using http::Deferred;
using http::Done;
using http::TransportError;

namespace {

// A stream may have 1 MiB unread and the connection 16 MiB, so fifteen readers can stall on full
// windows and another stream still has room.
constexpr int32_t streamWindow = 1 << 20;
constexpr int32_t connectionWindow = 16 << 20;

// Header fields a request may not carry over HTTP/2.
bool isConnectionSpecific(QByteArrayView name)
{
    return name == "connection" || name == "keep-alive" || name == "proxy-connection"
        || name == "transfer-encoding" || name == "upgrade" || name == "host" || name == "te";
}

QByteArray authorityOf(const QUrl &url)
{
    QByteArray authority = url.host(QUrl::FullyEncoded).toUtf8();
    if (authority.contains(':'))
        authority = '[' + authority + ']';
    const int defaultPort = url.scheme() == QLatin1String("http") ? 80 : 443;
    if (url.port(defaultPort) != defaultPort)
        authority += ':' + QByteArray::number(url.port());
    return authority;
}

// The request's header block as nghttp2 takes it (it copies the block): the method and the
// fields are read where the request keeps them, only the pseudo-headers are made here.
class RequestHead {
public:
    explicit RequestHead(const http::Request &request)
        : _scheme(request.url.scheme().toLatin1()), _authority(authorityOf(request.url)), _path(pathOf(request.url))
    {
        _fields.reserve(size_t(request.headers.fields().size()) + 5);
        add(":method", request.method);
        add(":scheme", _scheme);
        add(":authority", _authority);
        add(":path", _path);
        for (const auto &[name, value] : request.headers.fields()) {
            if (!isConnectionSpecific(name))
                add(name, value);
        }
        if (!request.data.isEmpty() && !request.headers.contains("content-length")) {
            _length = QByteArray::number(request.data.size());
            add("content-length", _length);
        }
    }

    const std::vector<nghttp2_nv> &fields() const { return _fields; }

private:
    static QByteArray pathOf(const QUrl &url)
    {
        QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        return path;
    }

    void add(QByteArrayView name, QByteArrayView value)
    {
        auto bytes = [](QByteArrayView view) { return const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(view.data())); };
        _fields.push_back({bytes(name), bytes(value), size_t(name.size()), size_t(value.size()), NGHTTP2_NV_FLAG_NONE});
    }

    QByteArray _scheme;
    QByteArray _authority;
    QByteArray _path;
    QByteArray _length;
    std::vector<nghttp2_nv> _fields;
};

std::optional<int> parseStatus(QByteArrayView value)
{
    if (value.size() != 3)
        return std::nullopt;
    int status = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        status = status * 10 + (c - '0');
    }
    return status >= 100 ? std::optional<int>(status) : std::nullopt;
}

// Names that nearly every reply carries: shared by all replies instead of copied for each.
QByteArray sharedName(QByteArrayView name)
{
    static const QByteArray common[] = {
        QByteArrayLiteral("content-type"), QByteArrayLiteral("content-length"), QByteArrayLiteral("date"),
        QByteArrayLiteral("server"),       QByteArrayLiteral("cache-control"),  QByteArrayLiteral("etag"),
        QByteArrayLiteral("last-modified"), QByteArrayLiteral("vary"),
    };
    for (const QByteArray &known : common) {
        if (known == name)
            return known;
    }
    return name.toByteArray();
}

} // namespace

struct H2Connection::Stream {
    int32_t id = -1;
    http::Request request;
    std::optional<int> status;
    http::Headers headers;
    qsizetype headerBytes = 0;
    bool headDone = false;
    Deferred<Done> head;
    QList<QByteArray> chunks;
    bool ended = false;
    std::optional<TransportError> failure;
    Deferred<Done> wake;
    qsizetype bodyOffset = 0;
    std::optional<DeadlineTimer::Clock::time_point> deadline;
    std::unique_ptr<http::CancelSubscription> cancelSubscription;

    // Wakes whoever waits: for the head once it is complete, for the body always.
    void signal()
    {
        if (headDone)
            head.resolve(Done{});
        wake.resolve(Done{});
    }

    void failWith(TransportError error)
    {
        if (failure || ended)
            return;
        failure = std::move(error);
        deadline.reset();
        head.fail(*failure);
        wake.resolve(Done{});
    }

    void end()
    {
        ended = true;
        deadline.reset();
    }

    // Its deadline passed: a send timeout while the body is still going out.
    void expire()
    {
        if (!headDone && bodyOffset < request.data.size())
            failWith(TransportError::sendTimeout(request.sendTimeout));
        else
            failWith(TransportError::receiveTimeout(request.receiveTimeout));
    }
};

namespace {

using Stream = H2Connection::Stream;

class H2BodyStream : public http::BodyStream {
public:
    H2BodyStream(std::shared_ptr<H2Connection> connection, std::shared_ptr<Stream> stream)
        : _connection(std::move(connection)), _stream(std::move(stream))
    {
    }

    ~H2BodyStream() override
    {
        // A reader that leaves early resets the stream, so the server stops sending a body that
        // nobody will read.
        if (!_stream->ended && !_stream->failure)
            _connection->cancel(*_stream);
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        while (true) {
            // Buffered parts come before the failure and the end, so data that arrived before the
            // connection broke is still delivered.
            if (!_stream->chunks.isEmpty()) {
                QByteArray chunk = _stream->chunks.takeFirst();
                // The window is given back only when a part is read, so a slow reader holds the
                // server back instead of letting the buffer grow.
                _connection->consume(*_stream, chunk.size());
                co_return chunk;
            }
            if (_stream->failure)
                throw *_stream->failure;
            if (_stream->ended)
                co_return std::nullopt;
            // A settled Deferred would not wait again, so each wait needs a new one. Nothing
            // suspends between the checks above and this wait, so no signal is lost in between.
            _stream->wake = Deferred<Done>();
            co_await _stream->wake;
        }
    }

private:
    std::shared_ptr<H2Connection> _connection;
    std::shared_ptr<Stream> _stream;
};

Stream *streamOf(nghttp2_session *session, int32_t id)
{
    // Null for stream 0 and for streams nghttp2 no longer knows, so the callbacks check the
    // result.
    return static_cast<Stream *>(nghttp2_session_get_stream_user_data(session, id));
}

} // namespace

// nghttp2's callbacks, with access to the connection.
struct Callbacks {
    static H2Connection &self(void *user) { return *static_cast<H2Connection *>(user); }

    static int onBeginHeaders(nghttp2_session *session, const nghttp2_frame *frame, void *)
    {
        if (Stream *stream = streamOf(session, frame->hd.stream_id))
            stream->headerBytes = 0;
        return 0;
    }

    static int onHeader(nghttp2_session *session, const nghttp2_frame *frame, const uint8_t *name, size_t nameLength,
                        const uint8_t *value, size_t valueLength, uint8_t, void *)
    {
        Stream *stream = streamOf(session, frame->hd.stream_id);
        if (!stream || frame->hd.type != NGHTTP2_HEADERS || stream->headDone)
            return 0; // trailers and pushes are not used
        stream->headerBytes += qsizetype(nameLength + valueLength + 32);
        if (stream->headerBytes > H2Connection::maxHeaderBytes) {
            stream->failWith(TransportError::connection(
                QStringLiteral("The response header block is larger than %1 bytes.").arg(H2Connection::maxHeaderBytes)));
            return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
        }
        const QByteArrayView headerName(name, qsizetype(nameLength));
        const QByteArrayView headerValue(value, qsizetype(valueLength));
        if (headerName == ":status") {
            stream->status = parseStatus(headerValue);
            if (!stream->status) {
                stream->failWith(TransportError::connection(
                    QStringLiteral("The response status \"%1\" is not a number.").arg(QString::fromLatin1(headerValue))));
                return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
            }
        } else if (!headerName.startsWith(':')) {
            stream->headers.add(sharedName(headerName), headerValue.toByteArray());
        }
        return 0;
    }

    static int onFrameRecv(nghttp2_session *session, const nghttp2_frame *frame, void *user)
    {
        if (frame->hd.type == NGHTTP2_GOAWAY) {
            self(user)._goaway = true;
            return 0;
        }
        Stream *stream = streamOf(session, frame->hd.stream_id);
        if (!stream)
            return 0;
        if (frame->hd.type == NGHTTP2_RST_STREAM) {
            stream->failWith(TransportError::connection(
                QStringLiteral("The server reset the stream: %1")
                    .arg(QString::fromUtf8(nghttp2_http2_strerror(frame->rst_stream.error_code)))));
            return 0;
        }
        if (frame->hd.type == NGHTTP2_HEADERS && !stream->headDone) {
            if (!stream->status) {
                stream->failWith(TransportError::connection(QStringLiteral("The response has no status.")));
                nghttp2_submit_rst_stream(session, NGHTTP2_FLAG_NONE, stream->id, NGHTTP2_PROTOCOL_ERROR);
                return 0;
            }
            if (*stream->status < 200) { // informational: the real head follows
                stream->status.reset();
                stream->headers = {};
                return 0;
            }
            stream->headDone = true;
            self(user).arm(*stream, stream->request.receiveTimeout);
        }
        if ((frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA)
            && (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) && stream->headDone)
            stream->end();
        stream->signal();
        return 0;
    }

    static int onDataChunk(nghttp2_session *session, uint8_t, int32_t id, const uint8_t *data, size_t length,
                           void *user)
    {
        Stream *stream = streamOf(session, id);
        if (!stream || stream->failure) {
            nghttp2_session_consume_connection(session, length);
            return 0;
        }
        stream->chunks.append(QByteArray(reinterpret_cast<const char *>(data), qsizetype(length)));
        self(user).arm(*stream, stream->request.receiveTimeout);
        stream->wake.resolve(Done{});
        return 0;
    }

    static int onFrameSend(nghttp2_session *session, const nghttp2_frame *frame, void *user)
    {
        // nghttp2 answers what breaks the protocol itself: a reset stream or a GOAWAY.
        if (frame->hd.type == NGHTTP2_RST_STREAM) {
            if (Stream *stream = streamOf(session, frame->hd.stream_id)) {
                stream->failWith(TransportError::connection(
                    QStringLiteral("The response is malformed (%1).")
                        .arg(QString::fromUtf8(nghttp2_http2_strerror(frame->rst_stream.error_code)))));
            }
            return 0;
        }
        if (frame->hd.type == NGHTTP2_GOAWAY && frame->goaway.error_code != NGHTTP2_NO_ERROR) {
            self(user)._closeReason =
                QStringLiteral("HTTP/2 protocol error: %1 %2")
                    .arg(QString::fromUtf8(nghttp2_http2_strerror(frame->goaway.error_code)),
                         QString::fromUtf8(reinterpret_cast<const char *>(frame->goaway.opaque_data),
                                           qsizetype(frame->goaway.opaque_data_len)));
            return 0;
        }
        if ((frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA)
            && (frame->hd.flags & NGHTTP2_FLAG_END_STREAM)) {
            if (Stream *stream = streamOf(session, frame->hd.stream_id); stream && !stream->headDone)
                self(user).arm(*stream, stream->request.receiveTimeout);
        }
        return 0;
    }

    static int onFrameNotSend(nghttp2_session *session, const nghttp2_frame *frame, int error, void *)
    {
        if (Stream *stream = streamOf(session, frame->hd.stream_id)) {
            stream->failWith(TransportError::connection(
                QStringLiteral("The request could not be sent: %1").arg(QString::fromUtf8(nghttp2_strerror(error)))));
        }
        return 0;
    }

    static int onStreamClose(nghttp2_session *session, int32_t id, uint32_t errorCode, void *user)
    {
        if (Stream *stream = streamOf(session, id)) {
            if (errorCode != NGHTTP2_NO_ERROR) {
                stream->failWith(TransportError::connection(
                    QStringLiteral("The server reset the stream: %1")
                        .arg(QString::fromUtf8(nghttp2_http2_strerror(errorCode)))));
            } else if (!stream->headDone) {
                stream->failWith(TransportError::connection(QStringLiteral("The stream closed without a response.")));
            } else {
                stream->end();
            }
            stream->signal();
        }
        self(user).streamClosed(id);
        return 0;
    }

    static ssize_t readBody(nghttp2_session *session, int32_t id, uint8_t *buffer, size_t length,
                            uint32_t *flags, nghttp2_data_source *, void *user)
    {
        Stream *stream = streamOf(session, id);
        if (!stream)
            return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
        const QByteArray &body = stream->request.data;
        const size_t count = std::min(length, size_t(body.size() - stream->bodyOffset));
        std::memcpy(buffer, body.constData() + stream->bodyOffset, count);
        stream->bodyOffset += qsizetype(count);
        if (stream->bodyOffset == body.size())
            *flags |= NGHTTP2_DATA_FLAG_EOF;
        if (stream->request.onSendProgress)
            stream->request.onSendProgress(stream->bodyOffset, body.size());
        self(user).arm(*stream, stream->request.sendTimeout);
        return ssize_t(count);
    }
};

std::shared_ptr<H2Connection> H2Connection::start(std::unique_ptr<QAbstractSocket> socket)
{
    std::shared_ptr<H2Connection> connection(new H2Connection(std::move(socket)));
    QAbstractSocket *raw = connection->_socket.get();
    // The connection owns the socket, and the socket holds these handlers. A strong pointer in
    // them would keep both alive for good.
    std::weak_ptr<H2Connection> weak = connection;
    QObject::connect(raw, &QAbstractSocket::readyRead, raw, [weak] {
        if (auto self = weak.lock())
            self->receive(self->_socket->readAll());
    });
    QObject::connect(raw, &QAbstractSocket::disconnected, raw, [weak] {
        if (auto self = weak.lock())
            self->fail(QStringLiteral("The server closed the connection."));
    });
    QObject::connect(raw, &QAbstractSocket::errorOccurred, raw, [weak](QAbstractSocket::SocketError) {
        if (auto self = weak.lock())
            self->fail(QStringLiteral("The connection failed: %1").arg(self->_socket->errorString()));
    });
    // Sends the client preface and the settings that the constructor queued.
    connection->flush();
    // Bytes that arrived before the handler was connected may raise no further readyRead, so they
    // are read by hand.
    if (raw->bytesAvailable() > 0)
        connection->receive(raw->readAll());
    return connection;
}

H2Connection::H2Connection(std::unique_ptr<QAbstractSocket> socket) : _socket(std::move(socket))
{
    nghttp2_session_callbacks *callbacks = nullptr;
    nghttp2_session_callbacks_new(&callbacks);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, &Callbacks::onBeginHeaders);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, &Callbacks::onHeader);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, &Callbacks::onFrameRecv);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, &Callbacks::onDataChunk);
    nghttp2_session_callbacks_set_on_frame_send_callback(callbacks, &Callbacks::onFrameSend);
    nghttp2_session_callbacks_set_on_frame_not_send_callback(callbacks, &Callbacks::onFrameNotSend);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, &Callbacks::onStreamClose);
    nghttp2_option *option = nullptr;
    nghttp2_option_new(&option);
    // Windows open as the reader consumes the body (see consume()).
    nghttp2_option_set_no_auto_window_update(option, 1);
    nghttp2_session_client_new2(&_session, callbacks, this, option);
    // The session has its own copy of the options and callbacks, so both can be freed here.
    nghttp2_option_del(option);
    nghttp2_session_callbacks_del(callbacks);

    const nghttp2_settings_entry settings[] = {
        {NGHTTP2_SETTINGS_ENABLE_PUSH, 0},
        {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, streamWindow},
        {NGHTTP2_SETTINGS_MAX_HEADER_LIST_SIZE, maxHeaderBytes},
    };
    nghttp2_submit_settings(_session, NGHTTP2_FLAG_NONE, settings, std::size(settings));
    // Stream id 0 stands for the connection as a whole, whose window the settings above cannot
    // change.
    nghttp2_session_set_local_window_size(_session, NGHTTP2_FLAG_NONE, 0, connectionWindow);
}

H2Connection::~H2Connection()
{
    // The handlers are cut off first, because abort() can emit signals while the object is being
    // destroyed.
    QObject::disconnect(_socket.get(), nullptr, nullptr, nullptr);
    _socket->abort();
    nghttp2_session_del(_session);
}

bool H2Connection::isOpen() const
{
    return !_closed && !_finishing && !_goaway && _socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<http::ResponseHead> H2Connection::send(http::Request request)
{
    if (!isOpen())
        throw TransportError::connection(QStringLiteral("The connection is closed."));
    auto stream = std::make_shared<Stream>();
    stream->request = std::move(request);
    const http::Request &sent = stream->request;
    const RequestHead head(sent);
    nghttp2_data_provider body{};
    body.read_callback = &Callbacks::readBody;
    const int32_t id = nghttp2_submit_request(_session, nullptr, head.fields().data(), head.fields().size(),
                                              sent.data.isEmpty() ? nullptr : &body, stream.get());
    if (id < 0)
        throw TransportError::connection(
            QStringLiteral("The request could not be sent: %1").arg(QString::fromUtf8(nghttp2_strerror(id))));
    stream->id = id;
    _streams.emplace(id, stream);
    setActive(true);

    std::weak_ptr<H2Connection> weak = weak_from_this();
    Stream *raw = stream.get();
    if (sent.cancelToken) {
        stream->cancelSubscription = std::make_unique<http::CancelSubscription>(sent.cancelToken, [weak, raw] {
            raw->failWith(TransportError::cancelled(raw->request.cancelToken->reason()));
            if (auto self = weak.lock())
                self->cancel(*raw);
        });
    }
    arm(*stream, sent.data.isEmpty() ? sent.receiveTimeout : sent.sendTimeout);
    flush();

    co_await stream->head;
    if (!stream->status)
        throw TransportError::connection(QStringLiteral("The response has no status."));
    http::ResponseHead response;
    response.statusCode = *stream->status;
    response.headers = std::move(stream->headers);
    response.body = std::make_shared<H2BodyStream>(shared_from_this(), stream);
    co_return response;
}

void H2Connection::arm(Stream &stream, http::Timeout timeout)
{
    if (!timeout || timeout->count() <= 0) {
        stream.deadline.reset();
        return;
    }
    stream.deadline = DeadlineTimer::Clock::now() + *timeout;
    _deadlines.ensureBy(*stream.deadline);
}

void H2Connection::expireStreams()
{
    const auto now = DeadlineTimer::Clock::now();
    std::vector<std::shared_ptr<Stream>> expired;
    std::optional<DeadlineTimer::Clock::time_point> next;
    for (const auto &[id, stream] : _streams) {
        if (!stream->deadline)
            continue;
        if (*stream->deadline <= now)
            expired.push_back(stream);
        else
            next = std::min(next.value_or(*stream->deadline), *stream->deadline);
    }
    if (next)
        _deadlines.ensureBy(*next);
    for (const auto &stream : expired) {
        stream->expire();
        cancel(*stream);
    }
}

void H2Connection::consume(Stream &stream, qsizetype bytes)
{
    if (_closed)
        return;
    // Credits the stream and the connection together; a window update that results from it leaves
    // with the flush() below.
    if (nghttp2_session_consume(_session, stream.id, size_t(bytes)) != 0)
        nghttp2_session_consume_connection(_session, size_t(bytes));
    flush();
}

void H2Connection::cancel(Stream &stream)
{
    if (_closed || stream.id < 0)
        return;
    qsizetype unread = 0;
    for (const QByteArray &chunk : stream.chunks)
        unread += chunk.size();
    // The unread parts are dropped, but their size still goes back to the connection window: parts
    // of 300 and 500 bytes return 800. The stream's own window needs no credit, since the stream
    // ends here.
    stream.chunks.clear();
    if (unread > 0)
        nghttp2_session_consume_connection(_session, size_t(unread));
    nghttp2_submit_rst_stream(_session, NGHTTP2_FLAG_NONE, stream.id, NGHTTP2_CANCEL);
    flush();
}

void H2Connection::flush()
{
    if (_closed)
        return;
    QByteArray out;
    while (true) {
        const uint8_t *data = nullptr;
        // The bytes belong to nghttp2 and last only until the next call, hence the copy into one
        // buffer. This call also runs readBody() and the send callbacks.
        const ssize_t length = nghttp2_session_mem_send(_session, &data);
        if (length < 0) {
            fail(QStringLiteral("HTTP/2 error: %1").arg(QString::fromUtf8(nghttp2_strerror(int(length)))));
            return;
        }
        if (length == 0)
            break;
        out.append(reinterpret_cast<const char *>(data), length);
    }
    if (!out.isEmpty())
        _socket->write(out);
    // The frames just written may have been the last ones, so each completed flush ends with this
    // check.
    closeIfDone();
}

void H2Connection::receive(const QByteArray &data)
{
    if (_closed)
        return;
    // Runs the receive callbacks. What they queue, such as resets, leaves with the flush() below,
    // together with nghttp2's own acknowledgements.
    const ssize_t result =
        nghttp2_session_mem_recv(_session, reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    if (result < 0) {
        // fail() comes before abort(), so this reason stands: the disconnected handler then finds
        // _closed set and changes nothing.
        fail(QStringLiteral("HTTP/2 protocol error: %1").arg(QString::fromUtf8(nghttp2_strerror(int(result)))));
        _socket->abort();
        return;
    }
    flush();
}

void H2Connection::streamClosed(int32_t id)
{
    // Does not close a finishing connection itself, because it runs inside an nghttp2 call; the
    // flush() around or after that call does so through closeIfDone().
    _streams.erase(id);
    if (_streams.empty())
        setActive(false);
}

void H2Connection::closeIfDone()
{
    if (_closed)
        return;
    // _goingAway lets this branch run once. The flush() inside it calls this method again, which
    // then moves on to the check below.
    if (_finishing && _streams.empty() && !_goingAway) {
        // Nothing runs any more: say goodbye; the flush closes the socket once it is sent.
        _goingAway = true;
        nghttp2_session_terminate_session(_session, NGHTTP2_NO_ERROR);
        flush();
        return;
    }
    // Neither is wanted once a GOAWAY has ended the session, be it from finish() or from a
    // protocol error. disconnectFromHost() lets bytes already written go out before it closes.
    if (!nghttp2_session_want_read(_session) && !nghttp2_session_want_write(_session)) {
        _socket->disconnectFromHost();
        fail(_closeReason.value_or(QStringLiteral("The connection is closed.")));
    }
}

void H2Connection::fail(const QString &reason)
{
    if (_closed)
        return;
    // Set before anyone is woken, so a nested call returns at once. The map is moved aside for the
    // same reason: a woken coroutine may reach this connection while the loop runs.
    _closed = true;
    auto streams = std::move(_streams);
    _streams.clear();
    for (auto &[id, stream] : streams) {
        // failWith() does nothing to a stream that has already ended; signal() wakes its reader
        // all the same.
        stream->failWith(TransportError::connection(reason));
        stream->signal();
    }
    setActive(false);
}

void H2Connection::finish()
{
    if (_closed || _finishing)
        return;
    _finishing = true;
    // Closes at once when no stream is running; otherwise the flush() after the last one closes
    // does it.
    closeIfDone();
}

void H2Connection::terminate()
{
    // Unlike finish(), this ends running streams with an error and drops bytes not yet sent.
    fail(QStringLiteral("The connection is closed."));
    _socket->abort();
}

} // namespace ravo::superio
