#include "proxy/server/event_poller.h"

#ifdef __linux__

#include <QSocketNotifier>

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace ravo::proxy {

namespace {

// Events taken from the kernel per wake-up, and rounds of deliveries before other work of the
// loop gets its turn.
constexpr int kEventsPerWake = 256;
constexpr int kRoundsPerWake = 8;

int descriptorOf(std::uint64_t key)
{
    return int(key & 0xffffffffu);
}

std::uint32_t generationOf(std::uint64_t key)
{
    return std::uint32_t(key >> 32);
}

} // namespace

EventPoller &EventPoller::local()
{
    thread_local std::unique_ptr<EventPoller> poller(new EventPoller);
    return *poller;
}

EventPoller::EventPoller()
    : m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0)
        qFatal("epoll_create1: %s", qPrintable(qt_error_string(errno)));
    m_notifier = std::make_unique<QSocketNotifier>(m_epoll, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { run(); });
}

EventPoller::~EventPoller()
{
    m_notifier.reset();
    ::close(m_epoll);
}

std::uint64_t EventPoller::add(int fd, Client *client)
{
    if (std::size_t(fd) >= m_slots.size())
        m_slots.resize(std::max<std::size_t>(std::size_t(fd) + 1, m_slots.size() * 2));
    const std::uint32_t generation = ++m_generation;
    m_slots[fd] = {client, generation};
    const std::uint64_t key = (std::uint64_t(generation) << 32) | std::uint32_t(fd);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.u64 = key;
    // A descriptor the kernel refuses to watch (it cannot) reads as always ready: its owner
    // then finds out what it can do by trying.
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) < 0)
        client->readable = client->writable = true;
    return key;
}

// The kernel forgets a descriptor when it is closed; until then an event still on its way carries
// the old generation and is dropped.
void EventPoller::remove(std::uint64_t key)
{
    if (client(key))
        m_slots[descriptorOf(key)] = {};
}

EventPoller::Client *EventPoller::client(std::uint64_t key) const
{
    const std::size_t fd = std::size_t(descriptorOf(key));
    return fd < m_slots.size() && m_slots[fd].generation == generationOf(key) ? m_slots[fd].client : nullptr;
}

void EventPoller::wake(std::uint64_t key)
{
    Client *c = client(key);
    if (!c || !((c->wantRead && c->readable) || (c->wantWrite && c->writable)))
        return;
    queue(key);
    if (!m_running)
        scheduleRun();
}

void EventPoller::queue(std::uint64_t key)
{
    Client *c = client(key);
    if (c && !c->m_queued) {
        c->m_queued = true;
        m_queue.push_back(key);
    }
}

void EventPoller::scheduleRun()
{
    if (std::exchange(m_scheduled, true))
        return;
    QMetaObject::invokeMethod(
        m_notifier.get(),
        [this] {
            m_scheduled = false;
            run();
        },
        Qt::QueuedConnection);
}

void EventPoller::run()
{
    m_running = true;
    epoll_event events[kEventsPerWake];
    int n;
    do
        n = ::epoll_wait(m_epoll, events, kEventsPerWake, 0);
    while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i)
        take(events[i].data.u64, events[i].events);
    for (int round = 0; round < kRoundsPerWake && !m_queue.empty(); ++round) {
        m_batch.swap(m_queue);
        for (const std::uint64_t key : m_batch)
            dispatch(key);
        m_batch.clear();
    }
    m_running = false;
    if (!m_queue.empty())
        scheduleRun();
}

void EventPoller::take(std::uint64_t key, std::uint32_t events)
{
    Client *c = client(key);
    if (!c)
        return;
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        c->readable = true;
    if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR))
        c->writable = true;
    if ((c->wantRead && c->readable) || (c->wantWrite && c->writable))
        queue(key);
}

// Each call may close the socket or delete its owner: the slot is looked up again after it.
// A socket that still wants what it still has (its owner stopped reading before the kernel
// ran dry) goes round again, as a level-triggered notifier would fire again.
void EventPoller::dispatch(std::uint64_t key)
{
    Client *c = client(key);
    if (!c)
        return;
    c->m_queued = false;
    if (c->wantWrite && c->writable)
        c->pollWritable();
    c = client(key);
    if (c && c->wantRead && c->readable)
        c->pollReadable();
    c = client(key);
    if (c && ((c->wantRead && c->readable) || (c->wantWrite && c->writable)))
        queue(key);
}

} // namespace ravo::proxy

#endif
