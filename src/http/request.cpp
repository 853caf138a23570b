/*
 * Joins name=value pairs with '&', percent-encoding both sides: a space becomes %20 and '+'
 * becomes %2B.
 */
#include "http/request.h"

namespace ravo::http {

QByteArray formData(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray encoded;
    for (const auto &[name, value] : fields) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

} // namespace ravo::http
