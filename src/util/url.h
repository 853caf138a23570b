#pragma once
// Link classification shared by screens and the transport.
#include <QString>
#include <QUrl>

#include <optional>

namespace ravo {

// The text as a URI, or absent when it does not parse.
std::optional<QUrl> parseUri(const QString &text);
// Scheme "ravo": a deep link whose path is a route.
bool isRouteUrl(const QString &text);
// Scheme http or https with a host part.
bool isHttpUrl(const QString &text);
// Scheme mailto.
bool isMailUrl(const QString &text);
// Any URI with an authority and an absolute path ("/" at least).
bool isSecureUrl(const QString &text);
// An address a payment may be finished at: a web page (http/https with a host) or one of
// the payment apps' own schemes. Never a local file, script or inline data.
bool isPaymentUrl(const QString &text);

// What an address from the service may be opened as. Every scope takes the app's routes and
// web pages; anything else (file:, a script, whatever program claims a scheme) cannot open.
enum class LinkScope {
    web,
    contact, // and mailto:, where a screen offers an e-mail address
    payment, // and the payment apps' own schemes, where a payment is finished
};
bool isOpenableLink(const QString &text, LinkScope scope);

} // namespace ravo
