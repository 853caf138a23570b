#pragma once
// The engine's side of rv-watchdog: a tiny process started with each connection that holds the
// other end of a socket pair as its standard input. Should the app die with the connection up
// (crash, kill -9, out of memory), the pair closes and the watchdog switches the system proxy
// off and ends the local client. A clean disconnect stands it down first.
#include <QString>

#include <memory>
#include <sys/types.h>

namespace ravo::proxy {

class Watchdog
{
public:
    // Starts `program --helper <helper>`; none, with the reason logged, when it cannot run.
    static std::unique_ptr<Watchdog> start(const QString &program, const QString &helper);

    // Going away without standing down is the app going away with the connection up: the
    // watchdog repairs, exactly as after a crash.
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // The local client to end should the app die (each call replaces the previous one).
    void watchClient(qint64 pid);
    // The connection was taken down cleanly: the watchdog exits without touching anything.
    void standDown();

    qint64 pid() const { return m_pid; }

private:
    Watchdog(pid_t pid, int channel) : m_pid(pid), m_channel(channel) {}
    void send(const QByteArray &line);
    void release();

    pid_t m_pid;
    int m_channel;
};

} // namespace ravo::proxy
