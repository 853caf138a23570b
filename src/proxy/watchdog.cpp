#include "proxy/watchdog.h"

#include "proxy/log.h"
#include "proxy/send_flags.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace ravo::proxy {

namespace {

// Watchdogs told to go (or left to repair) end on their own; they are reaped on a later call
// so that no zombie stays and nothing waits on the event loop.
std::vector<pid_t> &released()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapEnded()
{
    auto &pids = released();
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void closeOnExec(int fd)
{
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// A write to a watchdog that died must not raise SIGPIPE in the app.
void noSigpipe([[maybe_unused]] int fd)
{
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

} // namespace

std::unique_ptr<Watchdog> Watchdog::start(const QString &program, const QString &helper)
{
    reapEnded();
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        qCWarning(lcProxy) << "watchdog not started: no socket pair:" << std::strerror(errno);
        return nullptr;
    }
    // Only the watchdog's standard input may reach it: no other child inherits either end.
    closeOnExec(pair[0]);
    closeOnExec(pair[1]);
    noSigpipe(pair[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    const QByteArray path = program.toLocal8Bit();
    const QByteArray helperPath = helper.toLocal8Bit();
    char *const arguments[] = {const_cast<char *>(path.constData()), const_cast<char *>("--helper"),
                               const_cast<char *>(helperPath.constData()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (error != 0) {
        ::close(pair[0]);
        qCWarning(lcProxy) << "watchdog not started:" << program << std::strerror(error);
        return nullptr;
    }
    return std::unique_ptr<Watchdog>(new Watchdog(pid, pair[0]));
}

Watchdog::~Watchdog()
{
    release();
}

void Watchdog::watchClient(qint64 pid)
{
    send("client " + QByteArray::number(pid) + '\n');
}

void Watchdog::standDown()
{
    send("done\n");
    release();
}

void Watchdog::send(const QByteArray &line)
{
    if (m_channel < 0)
        return;
    if (::send(m_channel, line.constData(), size_t(line.size()), kSendFlags) != line.size())
        qCWarning(lcProxy) << "watchdog unreachable:" << std::strerror(errno);
}

void Watchdog::release()
{
    if (m_channel < 0)
        return;
    ::close(std::exchange(m_channel, -1));
    released().push_back(m_pid);
    reapEnded();
}

} // namespace ravo::proxy
