#include "util/checked_file.h"

#include "util/logger.h"
#include "util/private_files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ravo {

CheckedFile::CheckedFile(const QString &path, Folder folder) : m_file(path), m_folder(folder)
{
    // Never write in place: a folder that refuses the temporary file refuses the write.
    m_file.setDirectWriteFallback(false);
}

bool CheckedFile::fail(const char *step, const QString &reason)
{
    m_failed = true;
    m_error = QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(step), m_file.fileName(), reason);
    qCWarning(lcApp).noquote() << m_error;
    return false;
}

bool CheckedFile::open()
{
    const bool opened = m_folder == Folder::makePrivate ? openPrivate(m_file) : openOwnerOnly(m_file);
    if (!opened)
        return fail("open", m_file.errorString());
    return true;
}

bool CheckedFile::write(QByteArrayView bytes)
{
    if (m_failed || !m_file.isOpen())
        return false;
    const qint64 written = m_file.write(bytes.data(), bytes.size());
    if (written != bytes.size() || m_file.error() != QFileDevice::NoError)
        return fail("write", m_file.errorString());
    m_written += written;
    return true;
}

bool CheckedFile::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    // The buffered bytes reach the file only here: a full disk shows at the flush or the sync.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return fail("flush", m_file.errorString());
    const int fd = m_file.handle();
    if (::fsync(fd) != 0)
        return fail("sync", qt_error_string(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail("check", qt_error_string(errno));
    if (info.st_size != m_written)
        return fail("check", QStringLiteral("%1 of %2 bytes on disk").arg(info.st_size).arg(m_written));
    if (!m_file.commit())
        return fail("replace", m_file.errorString());
    return true;
}

bool CheckedFile::writeWhole(const QString &path, QByteArrayView content, QString *error)
{
    CheckedFile file(path);
    const bool ok = file.open() && file.write(content) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace ravo
