#pragma once
// HTTP/2 requests over a connected socket, on nghttp2's client session. Response bodies
// are flow-controlled by the reader: a stream's window opens only as its body is read,
// so a slow reader holds back the server instead of filling memory.
#include "superio/client_connection.h"
#include "superio/deadline_timer.h"

#include <QAbstractSocket>

#include <map>
#include <memory>

struct nghttp2_session;

namespace ravo::superio {

class H2Connection : public ClientConnection, public std::enable_shared_from_this<H2Connection> {
public:
    // Largest response header block accepted.
    static constexpr qsizetype maxHeaderBytes = 64 * 1024;

    // Takes a connected (and, for https, encrypted) socket and sends the preface.
    static std::shared_ptr<H2Connection> start(std::unique_ptr<QAbstractSocket> socket);
    ~H2Connection() override;

    bool isOpen() const override;
    QCoro::Task<http::ResponseHead> send(http::Request request) override;
    void finish() override;
    void terminate() override;

    struct Stream;

    // Feeds bytes read from the server (what the socket delivers).
    void receive(const QByteArray &data);

    // Used by the body streams.
    void consume(Stream &stream, qsizetype bytes);
    void cancel(Stream &stream);

private:
    friend struct Callbacks;

    explicit H2Connection(std::unique_ptr<QAbstractSocket> socket);
    void flush();
    void fail(const QString &reason);
    void closeIfDone();
    void streamClosed(int32_t id);
    // Gives `stream` `timeout` (none: no limit) from now for its next step.
    void arm(Stream &stream, http::Timeout timeout);
    void expireStreams();

    std::unique_ptr<QAbstractSocket> _socket;
    nghttp2_session *_session = nullptr;
    std::map<int32_t, std::shared_ptr<Stream>> _streams;
    DeadlineTimer _deadlines{[this] { expireStreams(); }};
    bool _closed = false;
    bool _finishing = false;
    bool _goaway = false;
    bool _goingAway = false;
    std::optional<QString> _closeReason; // why we ended the session, if it was an error
};

} // namespace ravo::superio
