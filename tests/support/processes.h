#pragma once
// The machine's process table as tests need it (Linux /proc): who runs, and the children a
// program started.
#include <QList>
#include <QString>

namespace ravo::test {

// Whether the process runs; a zombie waiting to be reaped does not.
bool processRunning(qint64 pid);

// The children of `parent` whose process name is `name` (e.g. "rv-ss-local").
QList<qint64> childProcesses(qint64 parent, const QString &name);

} // namespace ravo::test
