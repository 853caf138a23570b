#include "proxy/server/socks_socket.h"

#include "proxy/server/socks_protocol.h"

namespace ravo::proxy {

namespace {
constexpr qint64 kHandshakeReadSize = 4096;
} // namespace

QCoro::Task<std::unique_ptr<SocksSocket>> SocksSocket::connect(QHostAddress proxyAddress, quint16 proxyPort,
                                                               QString host, quint16 port, QDeadlineTimer deadline)
{
    // Made before anything is opened: a name longer than 255 bytes has no SOCKS5 form.
    const QByteArray request = socks::connectRequest(host.toUtf8(), port);
    if (request.isEmpty())
        throw SocketError(host.isEmpty() ? "Invalid host" : "Host name too long");
    auto raw = co_await RawSocket::connectTo(proxyAddress, proxyPort, deadline);
    std::unique_ptr<SocksSocket> socket(new SocksSocket(std::move(raw)));
    co_await socket->handshake(request, deadline);
    co_return socket;
}

QCoro::Task<> SocksSocket::handshake(QByteArray request, QDeadlineTimer deadline)
{
    socks::ReplyReader reader;
    write(socks::greeting());
    m_state = SocksState::auth;
    RawSocket *socket = raw();
    QByteArray received(kHandshakeReadSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = socket->read(received.data(), received.size());
        if (n == RawSocket::EndOfStream)
            throw SocketError("Connection closed by proxy");
        if (n == RawSocket::Failed)
            throw SocketError(socket->errorString().toStdString());
        if (n == 0) {
            co_await socket->untilReadable(deadline);
            continue;
        }
        switch (reader.feed(received.left(n))) {
        case socks::ReplyReader::Event::needMore:
            break;
        case socks::ReplyReader::Event::methodAccepted:
            write(request);
            m_state = SocksState::requestReady;
            break;
        case socks::ReplyReader::Event::connected:
            m_state = SocksState::connected;
            // Reading resumes when a reader listens; what came with the reply goes first.
            setUnread(reader.takeLeftover());
            co_return;
        case socks::ReplyReader::Event::failed:
            if (reader.replyCode() != 0)
                throw DestinationError(reader.replyCode(), reader.error().toStdString());
            throw SocketError(reader.error().toStdString());
        }
    }
}

} // namespace ravo::proxy
