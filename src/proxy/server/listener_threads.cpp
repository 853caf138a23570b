#include "proxy/server/listener_threads.h"

#include "proxy/server/raw_socket.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace ravo::proxy::ListenerThreads {

namespace {

// More loops than cores only add hand-overs; past a few, loopback relaying is bound by the
// kernel, not by the loops.
constexpr int kMaxLoops = 4;

class Loops
{
public:
    Loops()
    {
        const int count = std::clamp(QThread::idealThreadCount(), 1, kMaxLoops);
        for (int i = 0; i < count; ++i) {
            auto *thread = new QThread;
            thread->setObjectName(QStringLiteral("proxy loop %1").arg(i));
            auto *context = new QObject;
            context->moveToThread(thread);
            thread->start();
            // Waits for the loop to run, so that a started server finds every loop ready with
            // what it holds (its wake-up descriptors, its poller) already there.
            QMetaObject::invokeMethod(context, &prepareSocketThread, Qt::BlockingQueuedConnection);
            m_loops.push_back({thread, context});
        }
    }

    QObject *first() const { return m_loops.front().context; }

    QObject *next()
    {
        const std::size_t turn = m_turn.fetch_add(1, std::memory_order_relaxed);
        return m_loops[turn % m_loops.size()].context;
    }

    // Connections still open are left where they are: the process is ending.
    void stop()
    {
        for (const Loop &loop : m_loops) {
            loop.thread->quit();
            loop.thread->wait();
        }
    }

private:
    struct Loop
    {
        QThread *thread;
        QObject *context;
    };
    std::vector<Loop> m_loops;
    std::atomic<std::size_t> m_turn{0};
};

Loops &loops()
{
    static Loops *running = [] {
        Q_ASSERT(QCoreApplication::instance());
        qAddPostRoutine([] { running->stop(); });
        return new Loops;
    }();
    return *running;
}

} // namespace

QObject *acceptor()
{
    return loops().first();
}

QObject *next()
{
    return loops().next();
}

QCoro::Task<> runOn(QObject *context, std::function<void()> work)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QMetaObject::invokeMethod(context, [promise, work = std::move(work)] {
        work();
        promise->finish();
    });
    // A promise dropped unrun finishes the future too.
    co_await qCoro(future).waitForFinished();
}

} // namespace ravo::proxy::ListenerThreads
