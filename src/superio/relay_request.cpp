#include "superio/relay_request.h"

#include <QUrl>
#include <QUrlQuery>

namespace ravo::superio {

namespace {

RelayRequest refused(int status, const char *reason)
{
    return RelayRequest{status, QByteArray(reason), {}};
}

// Compares in time independent of where the texts differ: the token must not be guessable
// one character at a time.
bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

RelayRequest readRelayRequest(const QByteArray &head, QByteArrayView path)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype queryAt = target.indexOf('?');
    const QByteArray targetPath = queryAt < 0 ? target : target.left(queryAt);
    if (!sameSecret(targetPath, path))
        return refused(403, "Forbidden");
    if (method != "GET")
        return refused(405, "Method Not Allowed");
    const QUrlQuery query(QString::fromLatin1(queryAt < 0 ? QByteArray() : target.mid(queryAt + 1)));
    if (!query.hasQueryItem(QStringLiteral("uri")))
        return refused(400, "Bad Request");
    const QString uri = query.queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded);
    // Pictures from the web: never a local file, nor any other scheme the transport may know.
    // Parsed as leniently as the fetch itself will (a service's addresses are not always tidy).
    const QUrl url(uri);
    if ((url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return refused(403, "Forbidden");
    return RelayRequest{0, {}, uri};
}

} // namespace ravo::superio
