/*
 * Runs the program as a child process and turns its standard output into a queue of reports the
 * tests can wait on. The output handler cuts the stream into lines and queues the marked ones;
 * waitFor() takes the first match out of that queue, and ask() writes a command before waiting the
 * same way. start() comes first, since the pid that child() searches under is set there.
 */
#include "running_app.h"

#include "processes.h"
#include "screen.h"

namespace ravo::e2e {

namespace {
const QByteArray kReportPrefix = "ravo-e2e: ";

QString driveName(RunningApp::Drive drive)
{
    switch (drive) {
    case RunningApp::Drive::none:
        return {};
    case RunningApp::Drive::welcome:
        return QStringLiteral("welcome");
    case RunningApp::Drive::home:
        return QStringLiteral("home");
    case RunningApp::Drive::connect:
        return QStringLiteral("connect");
    }
    return {};
}
} // namespace

RunningApp::RunningApp()
{
    // The program's log goes with the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Output arrives in chunks cut anywhere, so an unfinished line stays in m_partial: "ravo-e2e:
    // ho" and then "me\n" make the single report "home". Lines without the prefix are dropped.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        m_partial += m_process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            const QByteArray line = m_partial.left(end);
            m_partial.remove(0, end + 1);
            if (line.startsWith(kReportPrefix))
                m_reports << QString::fromUtf8(line.mid(kReportPrefix.size()));
        }
    });
}

RunningApp::~RunningApp()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void RunningApp::start(Drive drive)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (drive != Drive::none) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RAVO_E2E_DRIVER));
        env.insert(QStringLiteral("RAVO_E2E_DRIVE"), driveName(drive));
    }
    // A platform already set in the environment wins, so the same test can also run on a visible
    // screen.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.start(QStringLiteral(RAVO_HOST_PROGRAM), {});
    // The process id is 0 until the program has started, so the wait has to come before it is
    // read.
    m_process.waitForStarted();
    m_pid = m_process.processId();
}

std::optional<QString> RunningApp::waitFor(const QString &event, int timeoutMs)
{
    std::optional<QString> found;
    // The space keeps "home" from matching a report such as "homepage x"; "home a=1" matches and
    // yields "a=1".
    const QString prefix = event + u' ';
    Screen::waitUntil(
        [&] {
            for (qsizetype i = 0; i < m_reports.size(); ++i) {
                const QString &report = m_reports.at(i);
                if (report == event || report.startsWith(prefix)) {
                    found = report.mid(event.size()).trimmed();
                    m_reports.removeAt(i);
                    return true;
                }
                // A failure report stays queued, so a later wait that meets it before its own
                // event ends there too.
                if (report.startsWith(QStringLiteral("failed"))) {
                    m_failure = report;
                    return true;
                }
            }
            // Checked after the queue, so a report sent just before the program ended is still
            // found.
            if (m_process.state() == QProcess::NotRunning) {
                m_failure = QStringLiteral("the program ended");
                return true;
            }
            return false;
        },
        timeoutMs);
    if (!found && m_failure.isEmpty())
        m_failure = QStringLiteral("no \"%1\" within %2 ms").arg(event).arg(timeoutMs);
    return found;
}

std::optional<QString> RunningApp::ask(const QString &command, const QString &answer, int timeoutMs)
{
    m_process.write(command.toUtf8() + '\n');
    return waitFor(answer, timeoutMs);
}

qint64 RunningApp::child(const QString &name) const
{
    const QList<qint64> children = test::childProcesses(m_pid, name);
    return children.size() == 1 ? children.first() : 0;
}

bool RunningApp::waitForExit(int timeoutMs)
{
    return Screen::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

bool RunningApp::exitedNormally() const
{
    // QProcess gives NormalExit as the status even before the program has ended, hence the check
    // of the state.
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit;
}

QHash<QString, QString> keyValues(const QString &line)
{
    QHash<QString, QString> values;
    for (const QString &pair : line.split(u' ', Qt::SkipEmptyParts)) {
        // Splits at the first "=": "a=b=c" gives "b=c" for "a". Words with no "=" or no key are
        // skipped.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0)
            values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return values;
}

} // namespace ravo::e2e
