/*
 * Builds the link in two layers: password, remarks and group are encoded on their own, then the
 * whole body is encoded again.
 */
#include "nodes/ssr_profile.h"

#include <QByteArray>

namespace ravo::service {
namespace {

QByteArray urlSafe(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QString SsrProfile::toUri() const
{
    QByteArray main = host.toUtf8() + ':' + QByteArray::number(port) + ":origin:" + method.toUtf8()
        + ":plain:" + urlSafe(password.toUtf8());
    QByteArray query = "obfsparam=&protoparam=&remarks=" + urlSafe(remarks.toUtf8()) + "&group="
        + urlSafe(QByteArrayLiteral("RavoVPN"));
    // An unset duration leaves the key out, while a duration of 0 is still written.
    if (duration)
        query += "&duration=" + QByteArray::number(*duration);
    return QStringLiteral("ssr://") + QString::fromLatin1(urlSafe(main + "/?" + query));
}

} // namespace ravo::service
