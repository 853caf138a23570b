#pragma once
// Opens deep links ("ravo:///<route>?<parameters>") as routes and other addresses with
// the system, within the scope the caller names (see LinkScope): whatever falls outside it
// cannot open, as if no program could handle it.
#include "util/url.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace ravo {

class Navigator;
class UrlLauncher;

class Links : public QObject
{
    Q_OBJECT
public:
    Links(Navigator &navigator, UrlLauncher &launcher, QObject *parent = nullptr);

    // Completes when the opened route is popped (deep links) or the system took the address.
    QCoro::Task<> openUrl(QString url, LinkScope scope = LinkScope::web);
    QCoro::Task<bool> canOpenUrl(QString url, LinkScope scope = LinkScope::web);

    // As openUrl, and a web address the system did not take is said ("無法開啟瀏覽器"): for
    // a screen's own button, where silence would look like a button that does nothing.
    QCoro::Task<> openOrSay(QString url, LinkScope scope = LinkScope::web);
    // openOrSay without waiting.
    void open(const QString &url, LinkScope scope = LinkScope::web);

    static inline const QString noBrowserText = QStringLiteral("無法開啟瀏覽器");

private:
    // False when the system did not take an outside address it may open.
    QCoro::Task<bool> tryOpen(QString url, LinkScope scope);

    Navigator &m_navigator;
    UrlLauncher &m_launcher;
};

} // namespace ravo
