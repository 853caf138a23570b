#pragma once
// At start, before anything touches the network: a connection record left by a run that ended
// without disconnecting (a crash with its watchdog gone too, a power cut) whose listeners are
// gone means the system proxy may still send every browser to dead loopback ports. It is
// switched off when it still points there, and a stray local client of ours is ended. With no
// record, or one that does not read, the system itself is trusted: a system proxy at loopback
// ports nobody listens on is switched off.
#include <QCoro/QCoroTask>

namespace ravo::proxy {

class ConnectionRecord;
class Tools;

enum class CrashRepairOutcome {
    nothingLeft,    // no record, and the system proxy sends nobody to a dead loopback port
    stillRunning,   // the recorded listeners answer: another run of the app holds them
    cleanedUp,      // the record was stale: strays ended, the system proxy did not point there
    proxySwitchedOff,
};

// The tools must know the resource folder (the stand-ins live there on Linux).
QCoro::Task<CrashRepairOutcome> repairAfterCrash(Tools &tools, const ConnectionRecord &record);

} // namespace ravo::proxy
