/*
 * Looks up processes in Linux /proc. Both public functions rely on readStat(), which gives nothing
 * for a process that is gone or whose line cannot be parsed.
 */
#include "processes.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace ravo::test {

namespace {

struct ProcessStat
{
    QString name;
    char state = '?';
    qint64 parent = 0;
};

// /proc/<pid>/stat: "<pid> (<name>) <state> <parent> ..."; the name may hold spaces and ')'.
std::optional<ProcessStat> readStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('(');
    // Searching from the end keeps a ')' inside the name: "42 (a) b) S 7" gives the name "a) b",
    // state S and parent 7.
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest[0].isEmpty())
        return std::nullopt;
    return ProcessStat{QString::fromUtf8(line.mid(open + 1, close - open - 1)), rest[0][0], rest[1].toLongLong()};
}

} // namespace

bool processRunning(qint64 pid)
{
    const auto stat = readStat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

QList<qint64> childProcesses(qint64 parent, const QString &name)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // /proc also holds folders that are not processes, such as "sys".
        if (!numeric)
            continue;
        const auto stat = readStat(pid);
        // processRunning() reads the state afresh, which leaves out zombies and children that
        // ended meanwhile.
        if (stat && stat->parent == parent && stat->name == name && processRunning(pid))
            children << pid;
    }
    return children;
}

} // namespace ravo::test
