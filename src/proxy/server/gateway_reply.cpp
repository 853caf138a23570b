#include "proxy/server/gateway_reply.h"

#include "proxy/server/http_request.h"
#include "proxy/server/socket_error.h"

namespace ravo::proxy {

namespace {

QByteArray reply(QByteArrayView status, const QString &text)
{
    const QByteArray body = (text + u'\n').toUtf8();
    return "HTTP/1.1 " + status.toByteArray() + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QString hostAndPort(const Destination &target)
{
    const QString host = target.host.contains(u':') ? u'[' + target.host + u']' : target.host;
    return host + u':' + QString::number(target.port);
}

// RFC 1928's reply codes, as a user reads them.
QString replyReason(int reply)
{
    switch (reply) {
    case 1:
        return QStringLiteral("代理伺服器錯誤");
    case 2:
        return QStringLiteral("連線不被允許");
    case 3:
        return QStringLiteral("網路無法連線");
    case 4:
        return QStringLiteral("主機無法連線");
    case 5:
        return QStringLiteral("連線被拒絕");
    case 6:
        return QStringLiteral("連線逾時");
    case 7:
        return QStringLiteral("不支援的指令");
    case 8:
        return QStringLiteral("不支援的位址類型");
    }
    return QStringLiteral("未知錯誤");
}

} // namespace

QByteArray badGatewayReply(const Destination &target, const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const DestinationError *>(&error))
        return reply("502 Bad Gateway", QStringLiteral("無法連線到 %1：%2（SOCKS5 回覆 %3）")
                                            .arg(hostAndPort(target), replyReason(refused->reply()))
                                            .arg(refused->reply()));
    return reply("502 Bad Gateway", QStringLiteral("代理服務無法使用：%1").arg(QString::fromUtf8(error.what())));
}

QByteArray noAnswerReply(const Destination &target)
{
    return reply("502 Bad Gateway", QStringLiteral("%1 沒有回應就關閉了連線").arg(hostAndPort(target)));
}

QByteArray gatewayTimeoutReply(const Destination &target)
{
    return reply("504 Gateway Timeout", QStringLiteral("等候 %1 回應逾時").arg(hostAndPort(target)));
}

} // namespace ravo::proxy
