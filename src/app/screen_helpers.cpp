/*
 * Gives QML one object for small actions and formats, mostly by forwarding to the free functions
 * of the same name in ravo. QML numbers arrive as doubles and are cut to whole units before
 * formatting. Actions that take time, the update check and opening a link, are started as tasks,
 * so the calling page does not wait for them.
 */
#include "app/screen_helpers.h"

#include "services/links.h"
#include "core/navigator.h"
#include "platform/facilities.h"
#include "util/app_info.h"
#include "util/currency.h"
#include "util/datetime.h"
#include "util/human_duration.h"
#include "util/human_size.h"
#include "util/messenger.h"
#include "util/spawn.h"
#include "util/url.h"


namespace ravo {

ScreenHelpers::ScreenHelpers(Links &links, Clipboard &clipboard, QObject *parent)
    : QObject(parent), m_links(links), m_clipboard(clipboard)
{
}

QString ScreenHelpers::version() const
{
    return AppInfo::instance().version;
}

void ScreenHelpers::checkForUpdates()
{
    // Calling an empty std::function would throw, so until setUpdateCheck has been called the user
    // gets a message instead.
    if (!m_updateCheck) {
        Messenger::show(QStringLiteral("暫時無法檢查更新"));
        return;
    }
    spawn(m_updateCheck(), QStringLiteral("update check"));
}

void ScreenHelpers::copy(const QString &text, bool notify, const QString &notice)
{
    m_clipboard.setText(text);
    if (notify)
        Messenger::show(notice.isEmpty() ? Messenger::copiedText : notice);
}

void ScreenHelpers::openLink(const QString &url, const QString &copyText)
{
    // The texts are captured by value because the answer may arrive after openLink has returned
    // and its reference arguments are gone.
    auto openOrCopy = [url, copyText](ScreenHelpers &self, bool openable) {
        if (openable)
            spawn(self.m_links.openUrl(url, LinkScope::contact), QStringLiteral("open menu link"));
        else
            self.copy(copyText.isEmpty() ? url : copyText, true);
    };
    // Menu and contact rows offer e-mail addresses too.
    spawnFor(this, m_links.canOpenUrl(url, LinkScope::contact), std::move(openOrCopy), QStringLiteral("open menu link"));
}

bool ScreenHelpers::isRouteUrl(const QString &url) const
{
    // The ravo:: prefix is needed: the bare name would find this member and recurse without end.
    // The same holds for the formatters below.
    return ravo::isRouteUrl(url);
}

void ScreenHelpers::showMessage(const QString &text) const
{
    Messenger::show(text);
}

QVariant ScreenHelpers::routeArgument(QObject *route, const QString &key) const
{
    const auto *entry = qobject_cast<RouteEntry *>(route);
    // A null route, an object of another type and a missing key all give an invalid QVariant,
    // which QML sees as undefined.
    return entry ? entry->arguments().value(key) : QVariant();
}

QString ScreenHelpers::toHumanSize(double bytes, double reference) const
{
    return ravo::toHumanSize(qint64(bytes), qint64(reference));
}

QString ScreenHelpers::toHuman(double seconds) const
{
    // The fraction is dropped, not rounded: 59.9 seconds are formatted as 59.
    return ravo::toHuman(std::chrono::seconds(qint64(seconds)));
}

QStringList ScreenHelpers::toHumanParts(double seconds) const
{
    const HumanParts parts = ravo::toHumanParts(std::chrono::seconds(qint64(seconds)));
    return {parts.number, parts.unit};
}

QString ScreenHelpers::toCurrency(double cents) const
{
    return ravo::toCurrency(qint64(cents));
}

QString ScreenHelpers::s2Y(const QVariant &cents) const
{
    // The type is tested first because toLongLong would also accept the text "1200" and so lose
    // the difference between the two formats.
    if (cents.typeId() == QMetaType::QString)
        return ravo::s2Y(cents.toString());
    return ravo::s2Y(cents.toLongLong());
}

QString ScreenHelpers::toLocalString(const QDateTime &value) const
{
    return ravo::toLocalString(value);
}

} // namespace ravo
