/*
 * Takes the connection record as the sign of an unfinished run and undoes what that run left. With
 * no record, or with its http or pac port still listening, nothing is touched. A record that
 * cannot be read is only removed. Otherwise the system proxy is switched off if it points at a
 * recorded port, then stray clients are ended and the record goes.
 */
#include "proxy/crash_repair.h"

#include "proxy/connection_record.h"
#include "proxy/log.h"
#include "proxy/system_proxy_reader.h"
#include "proxy/tools.h"

namespace ravo::proxy {

namespace {

QCoro::Task<bool> switchOffIfPointingAt(Tools &tools, QSet<int> ports)
{
    SystemProxyReader reader(tools);
    const QString service = co_await reader.primaryService();
    if (service.isEmpty())
        co_return false;
    const SystemProxyReadBack readBack = co_await reader.read(service);
    if (!systemProxyUsesLoopbackPorts(readBack, ports))
        co_return false;
    if (!tools.exists(Tools::Tool::helper)) {
        qCWarning(lcProxy) << "the system proxy points at a dead connection, and the helper is missing";
        co_return false;
    }
    const QStringList off{QStringLiteral("-m"), QStringLiteral("off")};
    co_return co_await tools.runForStatus(Tools::Tool::helper, off) == 0;
}

} // namespace

QCoro::Task<CrashRepairOutcome> repairAfterCrash(Tools &tools, const ConnectionRecord &record)
{
    if (!record.exists())
        co_return CrashRepairOutcome::nothingLeft;
    const std::optional<ConnectionPorts> ports = record.read();
    if (!ports) {
        // Without its ports nothing can be judged, nor told apart from another run's.
        qCWarning(lcProxy) << "unreadable connection record dropped:" << record.path();
        record.remove();
        co_return CrashRepairOutcome::cleanedUp;
    }
    // The app's own listeners: while they answer, the run that recorded them is alive.
    const QSet<int> listening = listedPorts(co_await tools.listeningPorts());
    // The socks port is left out because the local client is a separate process that can outlive
    // the app.
    if (listening.contains(ports->http) || listening.contains(ports->pac))
        co_return CrashRepairOutcome::stillRunning;
    qCInfo(lcProxy) << "the last run ended without disconnecting: cleaning up after it";
    const QSet<int> recorded{ports->http, ports->pac, ports->socks};
    const bool switchedOff = co_await switchOffIfPointingAt(tools, recorded);
    co_await tools.endLocalClients();
    // Removed last, so a repair cut short still finds the record next time.
    record.remove();
    co_return switchedOff ? CrashRepairOutcome::proxySwitchedOff : CrashRepairOutcome::cleanedUp;
}

} // namespace ravo::proxy
