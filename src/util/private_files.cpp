#include "util/private_files.h"

#include "util/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace ravo {
namespace {

constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;
constexpr mode_t kPrivateFolder = S_IRWXU;
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

// Takes group and other bits away from `path`; an owner's own bits stay as they are.
bool tighten(const QString &path, mode_t privateMode)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT;
    // For a file, 0644 & 0077 leaves 0044, so chmod sets 0600; 0400 leaves 0 and stays 0400.
    if ((info.st_mode & kOthersBits) == 0)
        return true;
    if (::chmod(native.constData(), privateMode) != 0) {
        qCWarning(lcApp).noquote() << "cannot make" << path << "private:" << qt_error_string(errno);
        return false;
    }
    qCInfo(lcApp).noquote() << "made" << path << "readable by its owner only";
    return true;
}

} // namespace

bool ensurePrivateFolder(const QString &folder)
{
    // cleanPath drops a trailing slash; with one, path() below would return the folder itself
    // instead of its parent.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return tighten(path, kPrivateFolder);
    const QString parent = QFileInfo(path).path();
    // Missing parents are made from the outermost inwards, while a parent that exists keeps its
    // mode. At the root, parent equals path, which ends the recursion.
    if (parent != path && !QFileInfo(parent).isDir() && !ensurePrivateFolder(parent))
        return false;
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
           || QFileInfo(path).isDir();
}

bool openOwnerOnly(QSaveFile &file)
{
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool openPrivate(QSaveFile &file)
{
    return ensurePrivateFolder(QFileInfo(file.fileName()).path()) && openOwnerOnly(file);
}

bool tightenPrivateFile(const QString &path)
{
    return tighten(path, kPrivateFile);
}

} // namespace ravo
