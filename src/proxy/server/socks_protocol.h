#pragma once
// The client side of SOCKS5 (RFC 1928) as far as this app speaks it: no authentication, CONNECT
// with a domain-name destination, and an IPv4 bound address in the reply. The proxy's answers
// are read from the byte stream, so an answer split over reads, or followed in the same read by
// the destination's first bytes, is taken as it comes.
#include <QByteArray>
#include <QString>

namespace ravo::proxy::socks {

// 05 01 00: version 5, one method, "no authentication".
QByteArray greeting();

// 05 01 00 03, name length, name, port (high byte first). The host is always sent as a domain
// name, even when it is an address literal. Empty when the name does not fit one length byte.
QByteArray connectRequest(const QByteArray &host, quint16 port);

class ReplyReader
{
public:
    enum class Stage { methodChoice, reply, done, failed };
    enum class Event { needMore, methodAccepted, connected, failed };

    // Consumes received bytes; an event other than needMore leaves the rest unconsumed.
    Event feed(const QByteArray &bytes);
    Stage stage() const { return m_stage; }
    // After failed: the reason, and the proxy's reply code when it refused the CONNECT request
    // (0 for any other failure).
    QString error() const { return m_error; }
    int replyCode() const { return m_replyCode; }
    // After connected: bytes that followed the reply (the destination's first data).
    QByteArray takeLeftover() { return std::exchange(m_buffer, {}); }

private:
    Event readMethodChoice();
    Event readReply();
    Event fail(QString error);

    Stage m_stage = Stage::methodChoice;
    QByteArray m_buffer;
    QString m_error;
    int m_replyCode = 0;
};

} // namespace ravo::proxy::socks
