/*
 * Connects a socket to an nghttp2 server session and a request handler. Received bytes go into
 * nghttp2, whose callbacks build one entry per stream in _streams and pass the request on when the
 * peer ends its side. An answer is stored in that entry and submitted; flush() then pulls the
 * outgoing frames from nghttp2, which fetches the body through readBody(). An entry lives until
 * nghttp2 reports the stream closed, so an answer that comes later finds nothing and is dropped.
 */
#include "net/http2_session.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <nghttp2/nghttp2.h>

Q_LOGGING_CATEGORY(lcH2, "ravo.service.h2")

namespace ravo::service {
namespace {

// userData is the `this` pointer given to nghttp2_session_server_new().
Http2Session *self(void *userData)
{
    return static_cast<Http2Session *>(userData);
}

int onBeginHeaders(nghttp2_session *, const nghttp2_frame *frame, void *userData)
{
    // Trailers also arrive as HEADERS frames but in another category; this test, repeated in
    // onHeader(), keeps them out of the request.
    if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST)
        self(userData)->beginStream(frame->hd.stream_id);
    return 0;
}

int onHeader(nghttp2_session *, const nghttp2_frame *frame, const uint8_t *name, size_t nameLength,
             const uint8_t *value, size_t valueLength, uint8_t, void *userData)
{
    if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST) {
        self(userData)->addHeader(frame->hd.stream_id,
                                  QByteArray(reinterpret_cast<const char *>(name), qsizetype(nameLength)),
                                  QByteArray(reinterpret_cast<const char *>(value), qsizetype(valueLength)));
    }
    return 0;
}

int onDataChunk(nghttp2_session *, uint8_t, int32_t streamId, const uint8_t *data, size_t length,
                void *userData)
{
    self(userData)->addData(streamId, data, length);
    return 0;
}

int onFrameReceived(nghttp2_session *, const nghttp2_frame *frame, void *userData)
{
    // A request without a body ends on its HEADERS frame, one with a body usually on its last DATA
    // frame.
    const bool requestPart = frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA;
    if (requestPart && (frame->hd.flags & NGHTTP2_FLAG_END_STREAM))
        self(userData)->endStream(frame->hd.stream_id);
    return 0;
}

int onStreamClose(nghttp2_session *, int32_t streamId, uint32_t, void *userData)
{
    self(userData)->closeStream(streamId);
    return 0;
}

ssize_t readBodyCallback(nghttp2_session *, int32_t streamId, uint8_t *buffer, size_t length,
                         uint32_t *flags, nghttp2_data_source *, void *userData)
{
    return self(userData)->readBody(streamId, buffer, length, flags);
}

// Borrows the bytes of both arrays without copying, so they must outlive the pair. The casts are
// there because nghttp2_nv has non-const pointers.
nghttp2_nv headerPair(const QByteArray &name, const QByteArray &value)
{
    return {reinterpret_cast<uint8_t *>(const_cast<char *>(name.constData())),
            reinterpret_cast<uint8_t *>(const_cast<char *>(value.constData())),
            size_t(name.size()), size_t(value.size()), NGHTTP2_NV_FLAG_NONE};
}

} // namespace

Http2Session::Http2Session(QTcpSocket *socket, RequestHandler *handler, QObject *parent)
    : QObject(parent), _socket(socket), _handler(handler)
{
    nghttp2_session_callbacks *callbacks = nullptr;
    nghttp2_session_callbacks_new(&callbacks);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, onBeginHeaders);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, onHeader);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, onDataChunk);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, onFrameReceived);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, onStreamClose);
    nghttp2_session_server_new(&_session, callbacks, this);
    // The session keeps its own copy of the callback table.
    nghttp2_session_callbacks_del(callbacks);

    const nghttp2_settings_entry settings[] = {
        {NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 256},
        {NGHTTP2_SETTINGS_MAX_HEADER_LIST_SIZE, uint32_t(kMaxHeaderBytes)},
    };
    nghttp2_submit_settings(_session, NGHTTP2_FLAG_NONE, settings, std::size(settings));

    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &Http2Session::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    _idle.setSingleShot(true);
    _idle.setInterval(kIdleTimeoutMs);
    connect(&_idle, &QTimer::timeout, this, [this] {
        // Open streams keep the connection alive even when no bytes arrive, since a handler may
        // take long to answer.
        if (_streams.empty())
            shutdown();
        else
            _idle.start();
    });
    _idle.start();
    // nghttp2_submit_settings() only queues the frame; this sends it without waiting for the
    // client to speak first.
    flush();
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

Http2Session::~Http2Session()
{
    nghttp2_session_del(_session);
}

void Http2Session::beginStream(int32_t streamId)
{
    Stream &stream = _streams[streamId];
    stream.request.protocol = "h2";
}

void Http2Session::addHeader(int32_t streamId, QByteArray name, QByteArray value)
{
    auto it = _streams.find(streamId);
    if (it == _streams.end())
        return;
    HttpRequest &request = it->second.request;
    if (name == ":method") {
        request.method = value;
    } else if (name == ":path") {
        const qsizetype mark = value.indexOf('?');
        request.path = mark < 0 ? value : value.left(mark);
        request.query = mark < 0 ? QByteArray() : value.mid(mark + 1);
    } else if (!name.startsWith(':')) {
        // Of the pseudo-headers just the method and path are kept; ":authority" and ":scheme" are
        // left out of the request.
        request.headers.append({name.toLower(), value});
    }
}

void Http2Session::addData(int32_t streamId, const uint8_t *data, size_t length)
{
    auto it = _streams.find(streamId);
    if (it == _streams.end())
        return;
    HttpRequest &request = it->second.request;
    if (request.bodyTooLarge)
        return;
    // The limit is 1 << 20 = 1048576 bytes: with 1048000 stored, a chunk of 1000 would make
    // 1049000 and is refused. Later chunks are ignored too, and the handler still gets the
    // request, with an empty body and bodyTooLarge set. On HTTP/1.1 the session answers 413
    // itself.
    if (request.body.size() + qsizetype(length) > kMaxBodyBytes) {
        request.bodyTooLarge = true;
        request.body.clear();
        return;
    }
    request.body.append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void Http2Session::endStream(int32_t streamId)
{
    auto it = _streams.find(streamId);
    if (it == _streams.end())
        return;
    QPointer<Http2Session> guard(this);
    // The handler gets a reference into _streams. Other streams coming and going do not move a
    // std::map entry, but closeStream() for this one ends the reference's life, so a handler that
    // answers later must not rely on it.
    _handler->handle(it->second.request, [guard, streamId](HttpResponse response) {
        if (guard)
            guard->respond(streamId, response);
    });
}

void Http2Session::closeStream(int32_t streamId)
{
    _streams.erase(streamId);
}

qsizetype Http2Session::readBody(int32_t streamId, uint8_t *buffer, size_t length, uint32_t *flags)
{
    auto it = _streams.find(streamId);
    // This error code makes nghttp2 reset the one stream and keep the session going.
    if (it == _streams.end())
        return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
    Stream &stream = it->second;
    // nghttp2 calls this as often as it has room to send, and `sent` remembers the position. With
    // room for 16384 bytes per call, a body of 40000 goes out as 16384, 16384 and 7232, the last
    // with the EOF flag.
    const qsizetype count = std::min<qsizetype>(qsizetype(length), stream.responseBody.size() - stream.sent);
    memcpy(buffer, stream.responseBody.constData() + stream.sent, size_t(count));
    stream.sent += count;
    if (stream.sent == stream.responseBody.size())
        *flags |= NGHTTP2_DATA_FLAG_EOF;
    return count;
}

void Http2Session::respond(int32_t streamId, const HttpResponse &response)
{
    auto it = _streams.find(streamId);
    if (it == _streams.end() || !_socket)
        return; // the peer reset the stream meanwhile
    if (response.dropConnection) {
        // Ends the whole connection, including the other streams on it.
        shutdown();
        return;
    }
    Stream &stream = it->second;
    // Kept in the stream because nghttp2 reads the body during later flushes, after `response` may
    // be gone.
    stream.responseBody = response.body;

    // nghttp2 copies the pairs when the response is submitted; until then every byte
    // array they point into must stay alive, hence named locals rather than temporaries.
    static const QByteArray statusName = ":status";
    static const QByteArray lengthName = "content-length";
    const QByteArray status = QByteArray::number(response.status);
    const QByteArray length = QByteArray::number(response.body.size());
    std::vector<nghttp2_nv> headers;
    // HTTP/2 requires pseudo-headers to come before the regular ones.
    headers.push_back(headerPair(statusName, status));
    for (const auto &[name, value] : response.headers)
        headers.push_back(headerPair(name, value));
    headers.push_back(headerPair(lengthName, length));

    nghttp2_data_provider provider{};
    provider.read_callback = readBodyCallback;
    const bool hasBody = !response.body.isEmpty();
    // Without a provider nghttp2 ends the stream on the HEADERS frame itself.
    nghttp2_submit_response(_session, streamId, headers.data(), headers.size(), hasBody ? &provider : nullptr);
    // nghttp2 must not be asked to send from inside its own callbacks. When the handler answers
    // during nghttp2_session_mem_recv(), onReadyRead() flushes afterwards.
    if (!_inReceive)
        flush();
}

void Http2Session::onReadyRead()
{
    if (!_socket)
        return;
    const QByteArray data = _socket->readAll();
    _idle.start();
    _inReceive = true;
    const auto consumed = nghttp2_session_mem_recv(
        _session, reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    _inReceive = false;
    if (consumed < 0) {
        qCDebug(lcH2) << "protocol error:" << nghttp2_strerror(int(consumed));
        shutdown();
        return;
    }
    flush();
}

void Http2Session::flush()
{
    if (!_socket)
        return;
    for (;;) {
        const uint8_t *data = nullptr;
        const auto length = nghttp2_session_mem_send(_session, &data);
        if (length < 0) {
            shutdown();
            return;
        }
        if (length == 0)
            break;
        // The data pointer is valid just until the next nghttp2_session_mem_send(); write() copies
        // the bytes into the socket's buffer.
        _socket->write(reinterpret_cast<const char *>(data), qsizetype(length));
    }
    // nghttp2 wants neither direction once the session is over, for example after a GOAWAY;
    // pending writes still drain.
    if (!nghttp2_session_want_read(_session) && !nghttp2_session_want_write(_session))
        _socket->disconnectFromHost();
}

void Http2Session::shutdown()
{
    if (_socket)
        _socket->abort();
    // Deferred because callers may still be running inside this object or an nghttp2 callback.
    // Needed besides abort(), which emits no disconnected signal when the socket is already
    // closed.
    deleteLater();
}

} // namespace ravo::service
