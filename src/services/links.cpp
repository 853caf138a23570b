/*
 * Sorts link text by scheme: ravo links become routes with their query as parameters, and other
 * addresses go to the system launcher if it accepts them. Text that does not parse is dropped
 * quietly.
 */
#include "services/links.h"

#include "core/navigator.h"
#include "platform/facilities.h"
#include "util/spawn.h"
#include "util/url.h"

#include <QUrlQuery>

namespace ravo {

Links::Links(Navigator &navigator, UrlLauncher &launcher, QObject *parent)
    : QObject(parent), m_navigator(navigator), m_launcher(launcher)
{
}

QCoro::Task<> Links::openUrl(QString text)
{
    const auto url = parseUri(text);
    if (!url)
        co_return;
    if (url->scheme() == u"ravo") {
        QVariantMap params;
        // Escapes are decoded here, and a repeated key keeps its last value: a=1&a=2 passes a as
        // 2.
        for (const auto &[key, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded))
            params.insert(key, value);
        co_await m_navigator.open(url->path(), params);
        co_return;
    }
    if (co_await m_launcher.canLaunch(*url))
        co_await m_launcher.launch(*url);
}

QCoro::Task<bool> Links::canOpenUrl(QString text)
{
    const auto url = parseUri(text);
    if (!url)
        co_return false;
    // Judged by scheme alone; the route is not looked up.
    if (url->scheme() == u"ravo")
        co_return true;
    co_return co_await m_launcher.canLaunch(*url);
}

void Links::open(const QString &url)
{
    spawn(openUrl(url), QStringLiteral("open link"));
}

} // namespace ravo
