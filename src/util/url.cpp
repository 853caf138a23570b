/*
 * Sorts link texts by what they may be opened as. The checks parse through parseUri and treat a
 * failed parse as a refusal, so malformed text ends in false. isOpenableLink builds on the others:
 * routes and web pages pass in each scope, and the scope then decides which further schemes are
 * accepted.
 */
#include "util/url.h"

#include <QStringList>

namespace ravo {

std::optional<QUrl> parseUri(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // QUrl also accepts relative references such as "shop/plans" as valid, so a missing scheme has
    // to be refused separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool isRouteUrl(const QString &text)
{
    const auto url = parseUri(text);
    return url && url->scheme() == u"ravo";
}

bool isHttpUrl(const QString &text)
{
    const auto url = parseUri(text);
    return url && (url->scheme() == u"http" || url->scheme() == u"https") && !url->host().isEmpty();
}

bool isSecureUrl(const QString &text)
{
    const auto url = parseUri(text);
    return url && !url->authority().isEmpty() && url->path().startsWith(u'/');
}

bool isMailUrl(const QString &text)
{
    const auto url = parseUri(text);
    return url && url->scheme() == u"mailto";
}

bool isPaymentUrl(const QString &text)
{
    // WeChat, Alipay (both spellings its pages use) and UnionPay's wallet.
    static const QStringList appSchemes{QStringLiteral("weixin"), QStringLiteral("alipay"), QStringLiteral("alipays"),
                                        QStringLiteral("upwallet")};
    if (isHttpUrl(text))
        return true;
    const auto url = parseUri(text);
    return url && appSchemes.contains(url->scheme().toLower());
}

bool isOpenableLink(const QString &text, LinkScope scope)
{
    if (isRouteUrl(text) || isHttpUrl(text))
        return true;
    switch (scope) {
    case LinkScope::web: return false;
    case LinkScope::contact: return isMailUrl(text);
    case LinkScope::payment: return isPaymentUrl(text);
    }
    // Reached only by a value that is none of the enumerators, which opens nothing.
    return false;
}

} // namespace ravo
