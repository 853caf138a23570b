/*
 * Tests the helpers that run coroutine tasks: capture() hands a failure to the caller as an
 * exception_ptr, while spawn() and spawnFor() start a task that is not awaited and log its
 * failure. The sample tasks sleep briefly, so they finish after the call that started them, and
 * the tests wait on a longer timer to let the event loop get there.
 */
#include "util/capture.h"
#include "util/spawn.h"

#include <QCoro/QCoroTimer>
#include <QObject>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> later(int value, bool fail = false)
{
    co_await QCoro::sleepFor(2ms);
    if (fail)
        throw std::runtime_error("refused");
    co_return value;
}

QCoro::Task<std::optional<int>> maybe(std::optional<int> value)
{
    co_await QCoro::sleepFor(1ms);
    co_return value;
}

// Global because Qt's message handler is a plain function pointer and cannot capture anything.
QList<QString> warnings;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

} // namespace

TEST(Capture, GivesTheValueOrTheFailureAndKeepsOptionalsOneLevelDeep)
{
    std::exception_ptr failure;
    EXPECT_EQ(test::wait(capture(later(7), failure)), std::optional(7));
    EXPECT_FALSE(failure);

    // The result is one optional, not an optional in an optional, so nullopt alone does not tell
    // an empty value from a failure; the exception_ptr does.
    EXPECT_EQ(test::wait(capture(maybe(std::nullopt), failure)), std::nullopt);
    EXPECT_EQ(test::wait(capture(maybe(3), failure)), std::optional(3));
    EXPECT_FALSE(failure);

    EXPECT_EQ(test::wait(capture(later(7, true), failure)), std::nullopt);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
}

TEST(SpawnFor, TheResultReachesTheOwnerOnlyWhileItExists)
{
    int seen = 0;
    auto keep = [&seen](QObject &, int value) { seen = value; };

    QObject staying;
    spawnFor(&staying, later(5), keep);
    auto leaving = std::make_unique<QObject>();
    spawnFor(leaving.get(), later(9), keep);
    // The owner goes while its task still sleeps. Were the callback run anyway, the 9 of this
    // later task would replace the 5.
    leaving.reset();

    test::wait(QCoro::sleepFor(20ms));
    EXPECT_EQ(seen, 5);
}

TEST(Spawn, AFailureOfAnyTaskIsLoggedNotThrown)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    QObject owner;
    bool called = false;
    spawn(later(1, true), QStringLiteral("plain"));
    spawnFor(&owner, later(1, true), [&called](QObject &, int) { called = true; }, QStringLiteral("owned"));
    test::wait(QCoro::sleepFor(20ms));
    // Put back before the checks, so that a failed ASSERT cannot leave the handler installed for
    // other tests.
    qInstallMessageHandler(previous);

    EXPECT_FALSE(called);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("plain") && warnings[0].contains("refused")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("owned")) << warnings[1].toStdString();
}
