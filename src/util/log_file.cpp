#include "util/log_file.h"

#include "util/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace ravo {

namespace {
const QString baseName = QStringLiteral("ravovpn");
constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto ownerOnlyFolder = ownerOnlyFile | QFileDevice::ExeOwner;

QStringList lastLines(const QString &path, int count)
{
    QFile file(path);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines;
}
} // namespace

LogFile::LogFile(QString folder, qint64 maxBytes, int files, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_maxBytes(maxBytes), m_files(std::max(files, 1))
{
}

LogFile::~LogFile()
{
    forgetLogFile(this);
}

QString LogFile::defaultFolder()
{
    const QString app = QCoreApplication::organizationName() + u'/' + QCoreApplication::applicationName();
#ifdef Q_OS_MACOS
    return QDir::home().filePath(QStringLiteral("Library/Logs/") + app);
#else
    // Logs are state in the XDG sense: kept across runs, not worth a backup.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(app);
#endif
}

QString LogFile::currentPath() const
{
    return QDir(m_folder).filePath(baseName + QStringLiteral(".log"));
}

QString LogFile::rotatedPath(int index) const
{
    return index == 0 ? currentPath() : QDir(m_folder).filePath(QStringLiteral("%1.%2.log").arg(baseName).arg(index));
}

bool LogFile::openCurrent()
{
    if (m_file.isOpen())
        return true;
    if (!QDir().mkpath(m_folder) || !QFile::setPermissions(m_folder, ownerOnlyFolder))
        return false;
    m_file.setFileName(currentPath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Also tightens a file an older version or another umask left readable.
    return m_file.setPermissions(ownerOnlyFile);
}

void LogFile::rotate()
{
    m_file.close();
    QFile::remove(rotatedPath(m_files - 1));
    for (int index = m_files - 2; index >= 0; --index)
        QFile::rename(rotatedPath(index), rotatedPath(index + 1));
}

void LogFile::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(m_mutex);
    if (m_file.isOpen() && m_file.size() > 0 && m_file.size() + bytes.size() > m_maxBytes)
        rotate();
    if (!openCurrent())
        return;
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        m_file.close(); // the next line tries again, e.g. once the disk has room
}

QStringList LogFile::tail(int count) const
{
    const std::lock_guard lock(m_mutex);
    QStringList lines = lastLines(currentPath(), count);
    if (lines.size() < count && m_files > 1)
        lines = lastLines(rotatedPath(1), count - int(lines.size())) + lines;
    return lines;
}

} // namespace ravo
