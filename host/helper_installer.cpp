/*
 * Runs the install script through bash, on macOS by way of osascript for administrator rights,
 * when the helper file is absent. The paths given at construction decide everything: one is tested
 * for existence, the other becomes the last argument of the command. The wait is a coroutine, so
 * the event loop keeps turning meanwhile, and a bad exit only leaves a warning in the log.
 */
#include "helper_installer.h"

#include "util/logger.h"

#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace ravo {

HelperInstaller::HelperInstaller(QString helperPath, QString scriptPath)
    : m_helperPath(std::move(helperPath)), m_scriptPath(std::move(scriptPath))
{
}

QString HelperInstaller::defaultHelperPath()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("/Library/Application Support/Ravo/proxy_conf_helper");
#else
    // No elevation on Linux: the helper (a stand-in) lives in the user's data folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Ravo/proxy_conf_helper"));
#endif
}

HelperInstallCommand HelperInstaller::command() const
{
#ifdef Q_OS_MACOS
    // The AppleScript quotes the path itself ("quoted form of"), so no path can add shell text.
    return {QStringLiteral("/usr/bin/osascript"),
            {QStringLiteral("-e"), QStringLiteral("on run argv"), QStringLiteral("-e"),
             QStringLiteral("do shell script \"bash \" & quoted form of (item 1 of argv) with administrator privileges"),
             QStringLiteral("-e"), QStringLiteral("end run"), m_scriptPath}};
#else
    return {QStringLiteral("bash"), {m_scriptPath}};
#endif
}

QCoro::Task<> HelperInstaller::installIfMissing() const
{
    // A missing script is treated like an installed helper: there is nothing to run, and the
    // caller goes on.
    if (QFile::exists(m_helperPath) || !QFile::exists(m_scriptPath))
        co_return;
    const HelperInstallCommand cmd = command();
    QProcess process;
    process.start(cmd.program, cmd.arguments);
    auto coProcess = qCoro(process);
    // The process is a local of the coroutine and stays alive across this suspension, which lasts
    // two minutes at most.
    co_await coProcess.waitForFinished(std::chrono::minutes(2));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qCWarning(lcApp) << "helper installation did not complete";
}

} // namespace ravo
