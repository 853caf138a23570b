#include "controllers/connect/website_flow.h"

#include "controllers/connect/connect_controller.h"
#include "core/registry.h"
#include "services/connection_service.h"
#include "services/links.h"
#include "services/loading_dialog.h"
#include "services/node_permission.h"
#include "services/node_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QRandomGenerator>

namespace ravo {

namespace {
const QString connectingText = QStringLiteral("正在連線...");

AppAlertDialog::Options question(const char *title, const char *okLabel)
{
    AppAlertDialog::Options options;
    options.title = QString::fromUtf8(title);
    options.okLabel = QString::fromUtf8(okLabel);
    options.cancelLabel = QStringLiteral("直接打開");
    return options;
}

// Connects (or moves to another node) and then updates the tunnel to the site.
QCoro::Task<bool> moveTo(ConnectionService &connection, VpnService &vpn, models::Node node)
{
    bool connected = co_await connection.updateNode(std::move(node));
    if (!connected && vpn.isStopped())
        connected = co_await connection.switchVpn();
    co_return connected;
}
} // namespace

qint64 WebsiteFlow::nodeToSwitchTo(const models::Website &site, const QHash<qint64, models::Node> &nodesMap,
                                    const std::optional<models::UserPlan> &plan, qint64 currentNodeId,
                                    const QDateTime &now, const Pick &pick)
{
    QList<qint64> usable;
    for (qint64 id : site.nodes()) {
        const auto it = nodesMap.constFind(id);
        if (it != nodesMap.cend() && !nodeDenial(plan, *it, now))
            usable << id;
    }
    if (usable.isEmpty() || usable.contains(currentNodeId))
        return -1;
    const qsizetype index = pick ? pick(usable.size()) : QRandomGenerator::global()->bounded(qint64(usable.size()));
    return usable.value(index, usable.first());
}

QCoro::Task<> WebsiteFlow::jumpToUri(Registry &registry, models::Website site, Timings timings)
{
    auto &nodes = registry.get<NodeService>();
    auto &vpn = registry.get<VpnService>();
    auto &connection = registry.get<ConnectionService>();
    const qint64 target = nodeToSwitchTo(site, nodes.nodesMap(), registry.get<UserService>().currentPlanWithCache(),
                                          nodes.current().id());
    bool open = true;
    if (target == -1) {
        if (vpn.isStopped()) {
            // Only a button press opens the site; dismissing the question drops the tap.
            const std::optional<bool> answer =
                co_await AppAlertDialog::show(QStringLiteral("連線VPN以打開此網站"), question("連線VPN？", "繼續"));
            open = answer.has_value();
            if (answer == true) {
                if (!checkNodePermission(registry, nodes.current()))
                    co_return;
                if (!connection.pending())
                    co_await connectInDialog(registry, connection.switchVpn(), timings);
            }
        }
    } else {
        const std::optional<bool> answer =
            co_await AppAlertDialog::show(QStringLiteral("更換線路以打開此網站"), question("更換線路？", "更換"));
        open = answer.has_value();
        const auto node = nodes.nodesMap().constFind(target);
        // The node list may have been reloaded while the question was open.
        if (answer == true && !connection.pending() && node != nodes.nodesMap().cend())
            co_await connectInDialog(registry, moveTo(connection, vpn, *node), timings);
    }
    if (!open)
        co_return;
    co_await QCoro::sleepFor(timings.openDelay);
    // The opener checks that the address can be opened and ignores launch failures.
    if (auto *links = registry.find<Links>())
        links->open(site.uri());
    else
        qCWarning(lcApp) << "no link opener for" << site.uri();
}

QCoro::Task<> WebsiteFlow::connectInDialog(Registry &registry, QCoro::Task<bool> connecting, Timings timings)
{
    const bool tun = registry.get<VpnService>().tunModeStored();
    const auto settle = tun ? timings.tunSettle : timings.proxySettle;
    auto connectAndSettle = [](QCoro::Task<bool> connecting, std::chrono::milliseconds settle) -> QCoro::Task<bool> {
        const bool connected = co_await std::move(connecting);
        if (connected)
            co_await QCoro::sleepFor(settle);
        co_return connected;
    };
    co_await LoadingDialog::show(connectAndSettle(std::move(connecting), settle), connectingText);
    AppAlertDialog::closeAll();
}

WebsiteSheet::WebsiteSheet(Registry &registry, QObject *parent)
    : QObject(parent), m_registry(registry), m_controller(registry.find<ConnectController>())
{
}

WebsiteListModel *WebsiteSheet::websites() const
{
    return m_controller ? m_controller->websiteModel() : nullptr;
}

void WebsiteSheet::openWebsite(int index)
{
    if (!m_controller || index < 0 || index >= m_controller->websites().size())
        return;
    spawn(WebsiteFlow::jumpToUri(m_registry, m_controller->websites().at(index)), QStringLiteral("open a website"));
}

} // namespace ravo
