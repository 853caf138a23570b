/*
 * Holds the per-application selection, writes it to the list file and reconnects the VPN when the
 * screen is left. toggle and toggleAll change flags and record the rows in m_changed, which
 * writeConfig consults and empties. close starts leave, which shows a loading dialog while the
 * file is written and the connection renewed, then goes back.
 */
#include "controllers/settings/proxy_app_controller.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "platform/facilities.h"
#include "services/loading_dialog.h"
#include "services/vpn_service.h"
#include "util/ordered_file_writer.h"
#include "util/spawn.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QPointer>

#include <algorithm>

namespace ravo {

ProxyAppController::ProxyAppController(Registry &registry, QString folder, std::chrono::milliseconds settle,
                                       QObject *parent)
    : QObject(parent), m_registry(registry), m_folder(std::move(folder)), m_settle(settle),
      m_writer(std::make_unique<OrderedFileWriter>())
{
    if (m_folder.isEmpty()) {
        if (auto *folders = registry.find<StandardFolders>())
            m_folder = folders->applicationSupport();
    }
}

// Defined here, where OrderedFileWriter is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
ProxyAppController::~ProxyAppController() = default;

void ProxyAppController::setApps(QList<ProxyApp> apps)
{
    m_apps = std::move(apps);
    // The set holds row numbers of the old list, which mean nothing in the new one.
    m_changed.clear();
    emit appsChanged();
}

QString ProxyAppController::selectAllText() const
{
    return m_selectAll ? QStringLiteral("全部選取") : QStringLiteral("取消全部選取");
}

QString ProxyAppController::filePath() const
{
    return QDir(m_folder).filePath(fileName);
}

LoadOperation *ProxyAppController::startLoad()
{
    // Nothing lists applications on this platform: the list stays as it is.
    auto listApps = [](int count) -> QCoro::Task<std::optional<QVariant>> { co_return QVariant(count); };
    // Assigning destroys the previous operation, hence the signal that follows, which makes
    // bindings fetch the new pointer.
    m_operation = std::make_unique<LoadOperation>(m_registry, listApps(int(m_apps.size())));
    emit loadChanged();
    return m_operation.get();
}

void ProxyAppController::toggleAll()
{
    // With the marker false and flags true, false, false, rows 1 and 2 become true; updateMarkers
    // then finds no false left and turns the marker true, so the next press clears all three.
    for (int row = 0; row < m_apps.size(); ++row) {
        if (m_apps[row].selected == m_selectAll) {
            m_apps[row].selected = !m_selectAll;
            m_changed.insert(row);
        }
    }
    updateMarkers();
    emit appsChanged();
}

void ProxyAppController::toggle(int row)
{
    if (row < 0 || row >= m_apps.size())
        return;
    m_apps[row].selected = !m_apps[row].selected;
    // A row flipped back stays in the set, so the file is written all the same.
    m_changed.insert(row);
    // Only the select-all row moves the marker; a single change may make the list mixed.
    m_allAlike = std::all_of(m_apps.cbegin(), m_apps.cend(),
                             [this](const ProxyApp &app) { return app.selected == m_selectAll; });
    emit appsChanged();
    emit markersChanged();
}

void ProxyAppController::updateMarkers()
{
    const auto equalsMarker = [this](const ProxyApp &app) { return app.selected == m_selectAll; };
    // The lambda reads m_selectAll through this, so the test below uses the flipped marker. An
    // empty list also counts as none and flips it.
    if (std::none_of(m_apps.cbegin(), m_apps.cend(), equalsMarker))
        m_selectAll = !m_selectAll;
    m_allAlike = std::all_of(m_apps.cbegin(), m_apps.cend(), equalsMarker);
    emit markersChanged();
}

QCoro::Task<bool> ProxyAppController::writeConfig(bool onlyIfChanged)
{
    if (onlyIfChanged && m_changed.isEmpty())
        co_return false;
    QByteArray content;
    for (const ProxyApp &app : m_apps) {
        if (app.selected)
            content += app.id.toUtf8() + '\n';
    }
    // Cleared before the await, so a toggle made during the write counts for the next one.
    m_changed.clear();
    co_return co_await m_writer->write(filePath(), content);
}

QCoro::Task<> ProxyAppController::leave()
{
    // A second close while the first is still running must not write or navigate again.
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<ProxyAppController> self(this);
    Registry &registry = m_registry;
    const std::chrono::milliseconds settle = m_settle;
    // The lambda captures nothing, so its coroutine does not depend on the lambda's lifetime. When
    // no file was written, both the wait and the reconnect are skipped.
    auto keep = [](ProxyAppController *controller, Registry &registry,
                   std::chrono::milliseconds settle) -> QCoro::Task<bool> {
        if (!co_await controller->writeConfig(true))
            co_return false;
        co_await QCoro::sleepFor(settle);
        co_return co_await registry.get<VpnService>().reconnect();
    };
    co_await LoadingDialog::show(keep(this, registry, settle));
    // Gone with its route meanwhile: nothing left to close.
    if (!self)
        co_return;
    m_leaving = false;
    registry.get<Navigator>().back();
}

void ProxyAppController::close()
{
    spawn(leave(), QStringLiteral("leave the per-app list"));
}

QVariantList ProxyAppController::appList() const
{
    QVariantList list;
    // The order must match m_apps, because toggle takes a row number.
    for (const ProxyApp &app : m_apps)
        list << QVariantMap{{QStringLiteral("id"), app.id}, {QStringLiteral("selected"), app.selected}};
    return list;
}

} // namespace ravo
