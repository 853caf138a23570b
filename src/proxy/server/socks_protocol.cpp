#include "proxy/server/socks_protocol.h"

namespace ravo::proxy::socks {

namespace {
constexpr char kVersion = 5;
constexpr int kMethodChoiceSize = 2;
constexpr int kIpv4ReplySize = 10;
constexpr int kAddressTypeIpv4 = 1;
constexpr int kAddressTypeIpv6 = 4;
} // namespace

QByteArray greeting()
{
    // The explicit length keeps the final zero byte, which a plain C string would lose.
    return QByteArray("\x05\x01\x00", 3);
}

QByteArray connectRequest(const QByteArray &host, quint16 port)
{
    if (host.isEmpty() || host.size() > 255)
        return {};
    QByteArray request("\x05\x01\x00\x03", 4);
    request.append(char(host.size()));
    request.append(host);
    // Port 443 (0x01BB) goes out as 01 then BB.
    request.append(char(port >> 8));
    request.append(char(port & 0xff));
    return request;
}

ReplyReader::Event ReplyReader::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    switch (m_stage) {
    case Stage::methodChoice:
        return readMethodChoice();
    case Stage::reply:
        return readReply();
    case Stage::done:
    case Stage::failed:
        break;
    }
    return Event::needMore;
}

ReplyReader::Event ReplyReader::readMethodChoice()
{
    if (m_buffer.size() < kMethodChoiceSize)
        return Event::needMore;
    // The proxy has nothing more to say until it has our request.
    if (m_buffer.size() > kMethodChoiceSize)
        return fail(QStringLiteral("Invalid protocol"));
    if (m_buffer[0] != kVersion)
        return fail(QStringLiteral("Invalid protocol version"));
    if (m_buffer[1] != 0)
        return fail(QStringLiteral("No auth methods acceptable"));
    // Emptied so that the reply's fields start at index 0 again.
    m_buffer.clear();
    m_stage = Stage::reply;
    return Event::methodAccepted;
}

ReplyReader::Event ReplyReader::readReply()
{
    if (m_buffer.size() >= 1 && m_buffer[0] != kVersion)
        return fail(QStringLiteral("Invalid protocol version"));
    if (m_buffer.size() >= 2 && m_buffer[1] != 0) {
        m_replyCode = quint8(m_buffer[1]);
        return fail(QStringLiteral("Connect failed. reply = %1").arg(m_replyCode));
    }
    if (m_buffer.size() < 4)
        return Event::needMore;
    const int type = quint8(m_buffer[3]);
    if (type == kAddressTypeIpv6)
        return fail(QStringLiteral("Unsupported protocol"));
    if (type != kAddressTypeIpv4)
        return fail(QStringLiteral("Unsupported address type. type = %1").arg(type));
    if (m_buffer.size() < kIpv4ReplySize)
        return Event::needMore;
    // The bound address and port are not used.
    m_buffer.remove(0, kIpv4ReplySize);
    m_stage = Stage::done;
    return Event::connected;
}

ReplyReader::Event ReplyReader::fail(QString error)
{
    m_error = std::move(error);
    m_stage = Stage::failed;
    m_buffer.clear();
    return Event::failed;
}

} // namespace ravo::proxy::socks
