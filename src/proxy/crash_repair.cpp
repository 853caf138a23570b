#include "proxy/crash_repair.h"

#include "proxy/connection_record.h"
#include "proxy/log.h"
#include "proxy/system_proxy_reader.h"
#include "proxy/tools.h"

namespace ravo::proxy {

namespace {

// The primary service's settings; none when the service cannot be found.
QCoro::Task<std::optional<SystemProxyReadBack>> readSystemProxy(Tools &tools)
{
    SystemProxyReader reader(tools);
    const QString service = co_await reader.primaryService();
    if (service.isEmpty())
        co_return std::nullopt;
    co_return co_await reader.read(service);
}

QCoro::Task<bool> switchOff(Tools &tools)
{
    if (!tools.exists(Tools::Tool::helper)) {
        qCWarning(lcProxy) << "the system proxy points at a dead connection, and the helper is missing";
        co_return false;
    }
    const QStringList off{QStringLiteral("-m"), QStringLiteral("off")};
    co_return co_await tools.runForStatus(Tools::Tool::helper, off) == 0;
}

QCoro::Task<bool> switchOffIfPointingAt(Tools &tools, QSet<int> ports)
{
    const std::optional<SystemProxyReadBack> readBack = co_await readSystemProxy(tools);
    if (!readBack || !systemProxyUsesLoopbackPorts(*readBack, ports))
        co_return false;
    co_return co_await switchOff(tools);
}

// Without a record to go by: a system proxy at loopback ports where nothing listens sends
// every browser nowhere, whoever set it (a run whose record was lost, cut short or never
// written). One that something still answers is left alone.
QCoro::Task<bool> switchOffIfDeadAtLoopback(Tools &tools)
{
    const std::optional<SystemProxyReadBack> readBack = co_await readSystemProxy(tools);
    const QSet<int> ports = readBack ? systemProxyLoopbackPorts(*readBack) : QSet<int>();
    if (ports.isEmpty())
        co_return false;
    if (listedPorts(co_await tools.listeningPorts()).intersects(ports))
        co_return false;
    qCInfo(lcProxy) << "the system proxy points at loopback ports nobody listens on: switching it off";
    co_return co_await switchOff(tools);
}

} // namespace

QCoro::Task<CrashRepairOutcome> repairAfterCrash(Tools &tools, const ConnectionRecord &record)
{
    const bool recorded = record.exists();
    const std::optional<ConnectionPorts> ports = recorded ? record.read() : std::nullopt;
    if (!ports) {
        if (recorded) {
            // Without its ports no listener can be told apart from another run's: none is ended.
            qCWarning(lcProxy) << "unreadable connection record dropped:" << record.path();
            record.remove();
        }
        const bool switchedOff = co_await switchOffIfDeadAtLoopback(tools);
        if (switchedOff)
            co_return CrashRepairOutcome::proxySwitchedOff;
        co_return recorded ? CrashRepairOutcome::cleanedUp : CrashRepairOutcome::nothingLeft;
    }
    // The app's own listeners: while they answer, the run that recorded them is alive.
    const QSet<int> listening = listedPorts(co_await tools.listeningPorts());
    if (listening.contains(ports->http) || listening.contains(ports->pac))
        co_return CrashRepairOutcome::stillRunning;
    qCInfo(lcProxy) << "the last run ended without disconnecting: cleaning up after it";
    const QSet<int> recordedPorts{ports->http, ports->pac, ports->socks};
    const bool switchedOff = co_await switchOffIfPointingAt(tools, recordedPorts);
    co_await tools.endLocalClients();
    record.remove();
    co_return switchedOff ? CrashRepairOutcome::proxySwitchedOff : CrashRepairOutcome::cleanedUp;
}

} // namespace ravo::proxy
