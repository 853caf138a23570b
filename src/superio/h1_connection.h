#pragma once
// HTTP/1.1 over a connected socket, for servers that do not choose h2: one request at a
// time, later ones wait their turn; the connection is kept while the server allows.
#include "http/deferred.h"
#include "superio/client_connection.h"

#include <QAbstractSocket>

#include <memory>

namespace ravo::superio {

class H1Connection : public ClientConnection, public std::enable_shared_from_this<H1Connection> {
public:
    static constexpr qsizetype maxHeaderBytes = 64 * 1024;

    static std::shared_ptr<H1Connection> start(std::unique_ptr<QAbstractSocket> socket);
    ~H1Connection() override;

    bool isOpen() const override;
    QCoro::Task<http::ResponseHead> send(http::Request request) override;
    void finish() override;
    void terminate() override;

    // Used by the body stream.
    enum class Framing { None, Length, Chunked, UntilClose };
    QCoro::Task<std::optional<QByteArray>> readBody(const http::Request &request);
    void abandonBody();

private:
    explicit H1Connection(std::unique_ptr<QAbstractSocket> socket);
    QCoro::Task<bool> fill(const http::Request &request);
    QCoro::Task<QByteArray> readLine(const http::Request &request);
    QCoro::Task<QByteArray> take(const http::Request &request, qsizetype most);
    QCoro::Task<> readHead(const http::Request &request, http::ResponseHead &head);
    void release(bool reusable);

    std::unique_ptr<QAbstractSocket> _socket;
    QByteArray _in;
    bool _busy = false;
    bool _finishing = false;
    bool _closed = false;
    QList<http::Deferred<http::Done>> _queue;
    Framing _framing = Framing::None;
    qint64 _remaining = 0; // bytes left of a fixed body or of the current chunk
    bool _chunksDone = false;
    bool _keepAlive = true;
};

} // namespace ravo::superio
