#include "single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace ravo {

namespace {
const QString kLockName = QStringLiteral("RavoVPN.lock");
const QString kSocketName = QStringLiteral("RavoVPN.socket");
// A request longer than this is no request of ours.
constexpr qint64 kMaxRequest = 64;
// How long the first copy keeps a silent connection open.
constexpr auto kIdleConnection = std::chrono::seconds(5);
// One try at the first copy: it may be busy loading its window for a moment.
constexpr auto kOneTry = std::chrono::seconds(3);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

QString inFolder(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

// The folder exists, is a real folder (no link), belongs to this user and only this user may
// enter it; it is made so when it is new.
bool privateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(::geteuid()))
        return false;
    if (info.permissions() != ownerOnly && !QFile::setPermissions(path, ownerOnly))
        return false;
    info.refresh();
    return info.permissions() == ownerOnly;
}
} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_lock(inFolder(m_folder, kLockName))
{
    // The lock stands for the owner's whole life: only a gone owner makes it stale, never its age.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::userFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // $XDG_RUNTIME_DIR, as the login session made it, when Qt accepts it (the user's own, mode
    // 0700). Not Qt's stand-in for an unset or refused one: a name in the shared /tmp
    // (/tmp/runtime-<user>) that another account could take first.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && QDir::cleanPath(runtime) == QDir::cleanPath(session))
            return runtime;
    }
#else
    // The user's own folder in the home folder (macOS).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
#endif
    // None: a folder only the user may enter, in the user's own cache folder.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString fallback = cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("run"));
    if (!fallback.isEmpty() && privateFolder(fallback))
        return fallback;
    qWarning("RavoVPN: no private folder for the one-copy check");
    return {};
}

QString SingleInstance::lockFile() const
{
    return inFolder(m_folder, kLockName);
}

QString SingleInstance::socketFile() const
{
    return inFolder(m_folder, kSocketName);
}

SingleInstance::Role SingleInstance::claim(std::chrono::milliseconds patience)
{
    if (m_folder.isEmpty()) {
        qWarning("RavoVPN: starting without the one-copy check (no private folder)");
        return Role::first;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        // Removes a lock whose owner is gone (by its pid and program name) and takes it.
        if (m_lock.tryLock(0)) {
            serve();
            return Role::first;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // Not a copy that runs but a folder we cannot write: run rather than refuse to.
            qWarning("RavoVPN: cannot create %s; starting without the one-copy check", qPrintable(lockFile()));
            return Role::first;
        }
        const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        if (askFirstCopy(std::min<std::chrono::milliseconds>(left, kOneTry))) {
            qint64 pid = 0;
            m_lock.getLockInfo(&pid, nullptr, nullptr);
            qInfo("RavoVPN already runs (process %lld): its window was brought forward", pid);
            return Role::handedOver;
        }
        // Still starting (no socket yet), or ending (its socket closed; the lock goes with it).
        if (deadline.hasExpired()) {
            qint64 pid = 0;
            m_lock.getLockInfo(&pid, nullptr, nullptr);
            qWarning("RavoVPN already runs (process %lld) but does not answer", pid);
            return Role::unanswered;
        }
        QThread::msleep(kRetryPause.count());
    }
}

void SingleInstance::serve()
{
    // Only the lock's holder gets here: a socket file left by a killed copy can go.
    QLocalServer::removeServer(socketFile());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
    if (!m_server.listen(socketFile()))
        qWarning("RavoVPN: later launches cannot reach this one (%s): %s", qPrintable(socketFile()),
                 qPrintable(m_server.errorString()));
    // Once the application ends its event loop nobody answers: a later launch then waits for
    // the lock, which goes when this process ends, rather than hand over to a copy that ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_server.close(); });
}

void SingleInstance::answer(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kIdleConnection, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto read = [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequest)
                socket->abort();
            return;
        }
        if (socket->readLine(kMaxRequest + 1) == kShowRequest) {
            emit showRequested();
            socket->write(kShownAnswer);
        }
        socket->disconnectFromServer(); // after what was written went
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    read();
}

bool SingleInstance::askFirstCopy(std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    auto left = [&] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
    QLocalSocket socket;
    socket.connectToServer(socketFile());
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(kShowRequest);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(left()))
            return false;
    }
    while (!socket.canReadLine() && socket.bytesAvailable() <= kMaxRequest) {
        if (!socket.waitForReadyRead(left()))
            break;
    }
    return socket.canReadLine() && socket.readLine(kMaxRequest + 1) == kShownAnswer;
}

} // namespace ravo
