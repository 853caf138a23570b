// rv-watchdog --helper <absolute path of the proxy helper>
//
// Started by the proxy engine while a connection is up, with the read end of a pipe as its
// standard input; the app holds the other end. Commands, one per line:
//   client <pid>   the local client to end should the app die (replaces the previous one)
//   done           the app disconnected cleanly: exit without doing anything
// End of input without "done" means the app is gone (crash, kill -9, out of memory): run
// `<helper> -m off` and end the local client, then exit.
//
// It only ever runs the helper it was given, with fixed arguments and no shell, and only
// signals the processes the engine named (through a pidfd on Linux, so a recycled pid is
// never hit). Termination signals are ignored: a logout or Ctrl-C reaches the whole process
// group, and the app's own clean shutdown ends this process by "done".
#include "command_reader.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

extern char **environ;

namespace {

using namespace std::chrono_literals;

constexpr auto kHelperDeadline = 10s;
constexpr auto kClientGrace = 500ms;

void say(const char *message)
{
    std::fprintf(stderr, "rv-watchdog: %s\n", message);
}

// Descriptors the app left open by mistake (a listening socket above all) must not live on
// here: a port this process holds would look in use after the app died.
void closeInheritedDescriptors()
{
    DIR *open = opendir("/dev/fd");
    if (!open)
        return;
    std::vector<int> inherited;
    while (const dirent *entry = readdir(open)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != dirfd(open))
            inherited.push_back(fd);
    }
    closedir(open);
    for (int fd : inherited)
        close(fd);
}

void ignoreTerminationSignals()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_IGN);
}

// The local client named by the engine.
class Client
{
public:
    Client() = default;
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;
    ~Client() { forget(); }

    void watch(pid_t pid)
    {
        forget();
#ifdef __linux__
        m_handle = int(syscall(SYS_pidfd_open, pid, 0));
        if (m_handle < 0)
            say("the named client is already gone");
#else
        m_handle = int(pid);
#endif
    }

    // SIGTERM, then SIGKILL if it is still there after a short grace.
    void end()
    {
        if (m_handle < 0 || !send(SIGTERM))
            return;
        const auto until = std::chrono::steady_clock::now() + kClientGrace;
        while (std::chrono::steady_clock::now() < until) {
            if (gone())
                return;
            std::this_thread::sleep_for(10ms);
        }
        send(SIGKILL);
    }

private:
#ifdef __linux__
    bool send(int signal) const { return syscall(SYS_pidfd_send_signal, m_handle, signal, nullptr, 0) == 0; }
    bool gone() const
    {
        pollfd exited{m_handle, POLLIN, 0};
        return poll(&exited, 1, 0) > 0;
    }
    void forget()
    {
        if (m_handle >= 0)
            close(m_handle);
        m_handle = -1;
    }
#else
    bool send(int signal) const { return kill(pid_t(m_handle), signal) == 0; }
    bool gone() const { return kill(pid_t(m_handle), 0) != 0 && errno == ESRCH; }
    void forget() { m_handle = -1; }
#endif

    int m_handle = -1;
};

enum class Outcome { standDown, appGone };

// Follows the engine's commands until "done" or the end of input.
Outcome followCommands(Client &client)
{
    watchdog::CommandReader reader;
    char buffer[256];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Outcome::appGone;
        for (ssize_t i = 0; i < count; ++i) {
            const std::optional<watchdog::Command> command = reader.push(buffer[i]);
            if (!command)
                continue;
            switch (command->kind) {
            case watchdog::Command::Kind::done: return Outcome::standDown;
            case watchdog::Command::Kind::client: client.watch(command->pid); break;
            case watchdog::Command::Kind::badClient: say("ignored a client command without a usable pid"); break;
            case watchdog::Command::Kind::unknown: say("ignored an unknown command"); break;
            case watchdog::Command::Kind::overlong: say("ignored an overlong command"); break;
            }
        }
    }
}

// `<helper> -m off`, waited for up to a deadline.
void switchSystemProxyOff(const char *helper)
{
    char *const arguments[] = {const_cast<char *>(helper), const_cast<char *>("-m"), const_cast<char *>("off"),
                               nullptr};
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, helper, nullptr, nullptr, arguments, environ); error != 0) {
        std::fprintf(stderr, "rv-watchdog: cannot run the proxy helper: %s\n", std::strerror(error));
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kHelperDeadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            say("the proxy helper overran its deadline");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        say("the proxy helper failed");
}

std::optional<const char *> helperArgument(int argc, char **argv)
{
    if (argc != 3 || std::string_view(argv[1]) != "--helper" || argv[2][0] != '/')
        return std::nullopt;
    return argv[2];
}

} // namespace

int main(int argc, char **argv)
{
    const auto helper = helperArgument(argc, argv);
    if (!helper) {
        std::fprintf(stderr, "usage: rv-watchdog --helper <absolute path of the proxy helper>\n");
        return 2;
    }
    closeInheritedDescriptors();
    ignoreTerminationSignals();

    Client client;
    if (followCommands(client) == Outcome::standDown)
        return 0;
    say("the app is gone with a connection up: switching the system proxy off");
    // The order of a disconnect: system proxy first, local client last.
    switchSystemProxyOff(*helper);
    client.end();
    return 0;
}
