#pragma once
// Readiness of the listener's sockets from one edge-triggered epoll set per thread (Linux), so
// that a wake-up costs what the active sockets cost, however many idle ones are open. Qt's own
// dispatcher watches only the set's descriptor; a socket is added once and never changed: it
// remembers each edge until a read or write finds that it would block, and asking for events
// that have already come delivers them on the next round. Elsewhere sockets use Qt's
// notifiers (see RawSocket).
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace ravo::proxy {

class EventPoller
{
public:
    // What a socket asks for and what the kernel has said about it.
    class Client
    {
    public:
        bool wantRead = false;
        bool wantWrite = false;
        bool readable = false;
        bool writable = false;

        virtual void pollReadable() = 0;
        virtual void pollWritable() = 0;

    protected:
        ~Client() = default;

    private:
        friend class EventPoller;
        bool m_queued = false;
    };

    // This thread's poller, made on first use; it needs the thread's event loop.
    static EventPoller &local();
    ~EventPoller();

    // Returns the key to pass to the other calls; the descriptor is watched until it is closed.
    std::uint64_t add(int fd, Client *client);
    void remove(std::uint64_t key);
    // The client now wants something that may already have come: looked at on the next round.
    void wake(std::uint64_t key);

private:
    EventPoller();
    void run();
    void take(std::uint64_t key, std::uint32_t events);
    void queue(std::uint64_t key);
    void dispatch(std::uint64_t key);
    Client *client(std::uint64_t key) const;
    void scheduleRun();

    struct Slot
    {
        Client *client = nullptr;
        std::uint32_t generation = 0;
    };

    int m_epoll;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<Slot> m_slots; // by descriptor
    std::vector<std::uint64_t> m_queue;
    std::vector<std::uint64_t> m_batch;
    std::uint32_t m_generation = 0;
    bool m_running = false;
    bool m_scheduled = false;
};

} // namespace ravo::proxy
