/*
 * Opens links given as text, after checking them against the caller's scope. Links of the ravo
 * scheme become a route in the app's own navigator; the others go to the platform's launcher. open
 * starts the work without waiting, while the remaining entry points are awaited.
 */
#include "services/links.h"

#include "core/navigator.h"
#include "platform/facilities.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QUrlQuery>

namespace ravo {

namespace {

bool mayOpen(const QString &text, LinkScope scope)
{
    if (isOpenableLink(text, scope))
        return true;
    // By scheme only: the rest of an address may carry a token.
    qCInfo(lcApp).noquote() << "cannot open a link of scheme" << parseUri(text).value_or(QUrl()).scheme();
    return false;
}

} // namespace

Links::Links(Navigator &navigator, UrlLauncher &launcher, QObject *parent)
    : QObject(parent), m_navigator(navigator), m_launcher(launcher)
{
}

QCoro::Task<bool> Links::tryOpen(QString text, LinkScope scope)
{
    // A refused link reports true, so that openOrSay does not blame a missing browser for it.
    if (!mayOpen(text, scope))
        co_return true;
    const auto url = parseUri(text);
    if (url->scheme() == u"ravo") {
        QVariantMap params;
        // Values are percent-decoded, and a repeated key keeps its last value: a=1&a=2 passes a as
        // 2.
        for (const auto &[key, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded))
            params.insert(key, value);
        co_await m_navigator.open(url->path(), params);
        co_return true;
    }
    const bool launchable = co_await m_launcher.canLaunch(*url);
    if (!launchable)
        co_return false;
    co_return co_await m_launcher.launch(*url);
}

QCoro::Task<> Links::openUrl(QString text, LinkScope scope)
{
    co_await tryOpen(std::move(text), scope);
}

QCoro::Task<> Links::openOrSay(QString text, LinkScope scope)
{
    // The text is copied here, not moved, because the test below still needs it.
    const bool opened = co_await tryOpen(text, scope);
    if (!opened && isHttpUrl(text))
        Messenger::show(noBrowserText);
}

QCoro::Task<bool> Links::canOpenUrl(QString text, LinkScope scope)
{
    // Here a refused link gives false, the opposite of tryOpen, since the caller asks whether
    // opening would work.
    if (!mayOpen(text, scope))
        co_return false;
    const auto url = parseUri(text);
    if (url->scheme() == u"ravo")
        co_return true;
    co_return co_await m_launcher.canLaunch(*url);
}

void Links::open(const QString &url, LinkScope scope)
{
    spawn(openOrSay(url, scope), QStringLiteral("open link"));
}

} // namespace ravo
