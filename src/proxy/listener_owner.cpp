#include "proxy/listener_owner.h"

#include "proxy/tools.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>

#include <unistd.h>

namespace ravo::proxy {

namespace {

constexpr char kListenState[] = "0A";

#ifdef Q_OS_LINUX
QSet<quint64> socketInodes(qint64 pid)
{
    // Links read "socket:[<inode>]".
    QSet<quint64> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const QString name = QString::fromLatin1(target, length);
        if (!name.startsWith(QLatin1String("socket:[")) || !name.endsWith(QLatin1Char(']')))
            continue;
        bool ok = false;
        const quint64 inode = name.mid(8, name.size() - 9).toULongLong(&ok);
        if (ok)
            inodes.insert(inode);
    }
    return inodes;
}

bool listensOnLinux(qint64 pid, int port)
{
    QFile table(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(table.readAll());
    return tableShowsListener(text, port, socketInodes(pid));
}

#else
QCoro::Task<bool> listensPerLsof(Tools &tools, qint64 pid, int port)
{
    const QString output = co_await tools.runForOutput(
        Tools::Tool::lsof, {QStringLiteral("-a"), QStringLiteral("-p"), QString::number(pid),
                            QStringLiteral("-iTCP:%1").arg(port), QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-P"),
                            QStringLiteral("-n"), QStringLiteral("-Fn")});
    // One "n<address>:<port>" line per listening socket of that process.
    const QString wanted = QStringLiteral(":%1").arg(port);
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('n')) && line.endsWith(wanted))
            co_return true;
    co_return false;
}
#endif

} // namespace

bool tableShowsListener(const QString &netTcp, int port, const QSet<quint64> &socketInodes)
{
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
    const QStringList lines = netTcp.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 10 || fields[3] != QLatin1String(kListenState))
            continue;
        const QStringList local = fields[1].split(QLatin1Char(':'));
        if (local.size() != 2)
            continue;
        bool portOk = false;
        bool inodeOk = false;
        const int listening = local[1].toInt(&portOk, 16);
        const quint64 inode = fields[9].toULongLong(&inodeOk);
        const bool loopbackOrAny = local[0] == QLatin1String("0100007F") || local[0] == QLatin1String("00000000");
        if (portOk && inodeOk && listening == port && loopbackOrAny && socketInodes.contains(inode))
            return true;
    }
    return false;
}

QCoro::Task<bool> waitUntilListening(QProcess &process, int port, Tools &tools, ListenerProofOptions options)
{
    const QPointer<QProcess> watched(&process);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!watched || watched->state() != QProcess::Running)
            co_return false;
        const qint64 pid = watched->processId();
#ifdef Q_OS_LINUX
        Q_UNUSED(tools);
        const bool listens = listensOnLinux(pid, port);
#else
        const bool listens = co_await listensPerLsof(tools, pid, port);
#endif
        if (listens)
            co_return watched && watched->state() == QProcess::Running;
        if (clock.elapsed() >= options.timeout.count())
            co_return false;
        co_await QCoro::sleepFor(options.pollInterval);
    }
}

} // namespace ravo::proxy
