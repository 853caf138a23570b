/*
 * Builds a resource folder of links for a test and points the programs in it at a private proxy
 * state file through environment variables. installHelper() runs the linked script, and
 * systemProxy() reads back what was recorded in the state file.
 */
#include "standin_resources.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace ravo::test {

StandinResources::StandinResources(const QString &root)
    : m_folder(QDir(root).filePath(QStringLiteral("resources"))),
      m_stateFile(QDir(root).filePath(QStringLiteral("system-proxy")))
{
    // Child processes copy the environment when they start, so the object must exist before them.
    // The variables belong to the whole process, so two such objects at once would overwrite each
    // other's.
    qputenv("RAVO_PROXY_STATE", m_stateFile.toUtf8());
    qputenv("RAVO_STANDIN_DESKTOP", "off");
    QDir().mkpath(m_folder);
    const QString source = QStringLiteral(RAVO_TEST_SOURCE_DIR);
    // QFile::link() does not replace an existing name, so each test needs a fresh root.
    QFile::link(source + QStringLiteral("/tools/rv-ss-local/rv-ss-local"), m_folder + QStringLiteral("/rv-ss-local"));
    QFile::link(QStringLiteral(RAVO_WATCHDOG_PROGRAM), m_folder + QStringLiteral("/rv-watchdog"));
    for (const char *name : {"route", "networksetup", "proxy_state.sh", "proxy_conf_helper", "install_helper.sh"})
        QFile::link(source + QStringLiteral("/tools/macos-standins/") + QLatin1String(name),
                    m_folder + u'/' + QLatin1String(name));
}

StandinResources::~StandinResources()
{
    qunsetenv("RAVO_PROXY_STATE");
    qunsetenv("RAVO_STANDIN_DESKTOP");
}

std::optional<QString> StandinResources::installHelper(const QString &dataHome) const
{
    QProcess install;
    if (!dataHome.isEmpty()) {
        // A process environment replaces the inherited one entirely, so it starts as a copy that
        // keeps the variables set by the constructor.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        install.setProcessEnvironment(env);
    }
    install.start(QStringLiteral("bash"), {m_folder + QStringLiteral("/install_helper.sh")});
    if (!install.waitForFinished(10'000))
        return QStringLiteral("install_helper.sh did not finish");
    // The exit code means something only after a normal exit, so a crash is checked first.
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return QString::fromUtf8(install.readAllStandardError());
    return std::nullopt;
}

QHash<QString, QString> StandinResources::systemProxy() const
{
    QHash<QString, QString> values;
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Splits at the first '=': "key=a=b" gives "a=b" for "key". Blank lines and lines without
        // a key are dropped.
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

} // namespace ravo::test
