/*
 * Answers the platform interfaces with Qt calls, adding system files for the device identity and
 * the xdg-mime tool for unusual URL schemes. Most methods pass straight through to Qt and keep no
 * state; reading the device and checking a URL work through fallbacks in a fixed order.
 */
#include "platform/qt_facilities.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include "util/messenger.h"

#include <QCoroProcess>

#include <stdexcept>

namespace ravo {

namespace {

// A file that cannot be opened gives the same empty text as a blank first line, so callers test
// for emptiness alone to pick a fallback. At most 256 bytes are read.
QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

} // namespace

QtDeviceInfo::QtDeviceInfo(QString sysRoot, QObject *parent) : DeviceInfo(parent), m_root(std::move(sysRoot)) {}

QCoro::Task<DeviceDetails> QtDeviceInfo::read()
{
    const QDir root(m_root);
    DeviceDetails details;
    details.model = readFirstLine(root.filePath(QStringLiteral("sys/class/dmi/id/product_name")));
    if (details.model.isEmpty())
        details.model = QSysInfo::currentCpuArchitecture();
    details.release = QSysInfo::prettyProductName();
    // product_uuid is readable by root only; machine-id is the stable fallback.
    details.hardwareUuid = readFirstLine(root.filePath(QStringLiteral("sys/class/dmi/id/product_uuid")));
    if (details.hardwareUuid.isEmpty())
        details.hardwareUuid = readFirstLine(root.filePath(QStringLiteral("etc/machine-id")));
    // With neither source readable there is no identity to report, so the read fails instead of
    // returning details with an empty identifier.
    if (details.hardwareUuid.isEmpty())
        throw std::runtime_error("no hardware identifier on this system");
    co_return details;
}

QCoro::Task<PackageDetails> QtPackageInfo::read()
{
    co_return PackageDetails{QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                             QStringLiteral(RAVO_BUILD_NUMBER)};
}

QString QtStandardFolders::applicationSupport() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString QtStandardFolders::temporary() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString QtStandardFolders::preferencesFile() const
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.json"));
}

QCoro::Task<bool> QtUrlLauncher::canLaunch(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    // These common schemes are accepted without asking the desktop, so true here does not prove
    // that a handler is installed.
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"file")
        co_return true;
    if (scheme.isEmpty())
        co_return false;
    // Other schemes: ask the desktop whether a handler is registered.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        co_return false;
    QProcess process;
    process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    auto coProcess = qCoro(process);
    // Waits without blocking the event loop; a tool that has not finished within five seconds
    // counts as having no handler.
    if (!co_await coProcess.waitForFinished(std::chrono::seconds(5)))
        co_return false;
    // The exit code alone does not settle it: a successful query that prints nothing but white
    // space means that no default application is registered.
    co_return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

QCoro::Task<bool> QtUrlLauncher::launch(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

// The anchor is ignored because no sheet is opened that would need a position.
void ClipboardShareSheet::share(const QString &text, const QRectF &)
{
    m_clipboard.setText(text);
    Messenger::show(QStringLiteral("已複製"));
}

} // namespace ravo
