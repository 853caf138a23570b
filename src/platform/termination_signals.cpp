/*
 * Carries signals from the handler to the event loop through a process-wide pipe watched by a
 * socket notifier. The constructor has the pipe and the notifier ready before it installs the
 * handler. The pipe's read end doubles as the mark that an instance exists.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace ravo {

namespace {

constexpr std::array kWatched{SIGTERM, SIGINT, SIGHUP};

// Read end, write end. Touched by the handler, so plain ints.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[kWatched.size()];

extern "C" void onSignal(int signal)
{
    // Async-signal-safe only: one write; a full pipe already holds a wake-up.
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void makeNonBlockingCloseOnExec(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (g_pipe[0] >= 0)
        throw std::logic_error("one TerminationSignals per process");
    if (::pipe(g_pipe) != 0)
        throw std::runtime_error("no pipe for the termination signals");
    // Both ends are non-blocking: the handler must not hang on a full pipe, and readPending() has
    // to stop at an empty one.
    makeNonBlockingCloseOnExec(g_pipe[0]);
    makeNonBlockingCloseOnExec(g_pipe[1]);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatched.size(); ++i)
        ::sigaction(kWatched[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    // The old handlers return first; otherwise a late signal could write to a descriptor already
    // closed or reused.
    for (std::size_t i = 0; i < kWatched.size(); ++i)
        ::sigaction(kWatched[i], &g_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readPending()
{
    char numbers[16];
    ssize_t count = 0;
    // Drains the pipe until a read finds it empty. Each byte gives its own emission, so a signal
    // caught twice is reported twice.
    while ((count = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(int(numbers[i]));
    }
}

} // namespace ravo
