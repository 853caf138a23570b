// Shared test entry: every test binary gets a QCoreApplication so coroutines,
// sockets and timers have an event loop.
#include "util/spawn.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // What a test left waiting ends once its owners are gone, as when the app ends.
    ravo::settleDetachedTasks(5s);
    return failed;
}
