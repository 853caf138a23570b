// Termination signals reach the event loop as Qt signals, in the order sent, and the
// handlers in place before the watcher come back when it goes.
#include "platform/termination_signals.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using ravo::TerminationSignals;

namespace {

volatile std::sig_atomic_t g_earlierHandlerRan = 0;
extern "C" void earlierHandler(int)
{
    g_earlierHandlerRan = 1;
}

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopInOrder)
{
    TerminationSignals watcher;
    QSignalSpy received(&watcher, &TerminationSignals::received);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGTERM})
        ASSERT_EQ(std::raise(signal), 0);
    // Nothing is delivered inside the handler: the loop has to run first.
    EXPECT_EQ(received.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() >= 4; }, 2000));
    QList<int> order;
    for (const QList<QVariant> &arguments : received)
        order << arguments.at(0).toInt();
    EXPECT_EQ(order, (QList<int>{SIGTERM, SIGHUP, SIGINT, SIGTERM}));
}

TEST(TerminationSignals, TheEarlierHandlerComesBackAndASecondWatcherCanFollow)
{
    std::signal(SIGHUP, earlierHandler);
    {
        TerminationSignals watcher;
        QSignalSpy received(&watcher, &TerminationSignals::received);
        std::raise(SIGHUP);
        ASSERT_TRUE(received.wait(2000));
        EXPECT_EQ(g_earlierHandlerRan, 0);
        EXPECT_THROW(TerminationSignals(), std::logic_error);
    }
    std::raise(SIGHUP);
    EXPECT_EQ(g_earlierHandlerRan, 1);
    std::signal(SIGHUP, SIG_DFL);

    TerminationSignals again;
    QSignalSpy received(&again, &TerminationSignals::received);
    std::raise(SIGTERM);
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(received.first().at(0).toInt(), SIGTERM);
}

} // namespace
