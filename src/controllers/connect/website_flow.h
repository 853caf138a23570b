#pragma once
// A tap on a website shortcut: offer to connect first (or to move to a node that suits
// the site), then open the site in the browser.
#include "controllers/connect/website_list_model.h"
#include "models/node.h"
#include "models/user_plan.h"
#include "models/website.h"

#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

namespace ravo {

class ConnectController;
class Registry;

struct WebsiteTimings
{
    // How long the loading dialog stays after a successful connect, so that the system
    // proxy has settled before the browser starts: longer for the TUN engine.
    std::chrono::milliseconds tunSettle = std::chrono::milliseconds(2500);
    std::chrono::milliseconds proxySettle = std::chrono::milliseconds(500);
    // Pause between the dialogs closing and the browser opening.
    std::chrono::milliseconds openDelay = std::chrono::milliseconds(200);
};

class WebsiteFlow
{
public:
    using Timings = WebsiteTimings;
    // Picks an index below `count`.
    using Pick = std::function<qsizetype(qsizetype count)>;

    // The node to move to for `site`: one of its preferred nodes that is listed in
    // `nodesMap` and allowed by `plan`, picked at random; -1 when the site prefers none,
    // none of them can be used, or the current node is one of them.
    static qint64 nodeToSwitchTo(const models::Website &site, const QHash<qint64, models::Node> &nodesMap,
                                  const std::optional<models::UserPlan> &plan, qint64 currentNodeId,
                                  const QDateTime &now = QDateTime::currentDateTimeUtc(), const Pick &pick = {});

    // The whole tap. Dialogs and the connection run through the registry's services and
    // the connect controller; the site opens through the app's link opener ("Links").
    static QCoro::Task<> jumpToUri(Registry &registry, models::Website site, Timings timings = {});

    // `connecting` under the loading dialog "正在連線...", then the settle time of the proxy
    // mode when it connected; whatever dialog the connect left open is closed afterwards, so
    // the site opens over the screens.
    static QCoro::Task<> connectInDialog(Registry &registry, QCoro::Task<bool> connecting, Timings timings);
};

// What the website sheet shows and does. It lives as long as the sheet: the screen that
// opened it may be rebuilt meanwhile.
class WebsiteSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the connect screen")
    Q_PROPERTY(ravo::WebsiteListModel *websites READ websites CONSTANT)
public:
    explicit WebsiteSheet(Registry &registry, QObject *parent = nullptr);

    WebsiteListModel *websites() const;
    // A tile was tapped: the website flow for that site.
    Q_INVOKABLE void openWebsite(int index);

private:
    Registry &m_registry;
    QPointer<ConnectController> m_controller;
};

} // namespace ravo
