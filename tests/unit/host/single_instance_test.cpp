// The one-copy check on its own: who holds the lock is the copy, a later claim hands over through
// the socket, a lock whose process is gone (or whose pid now names another program) is taken
// over, a copy that does not answer leaves the later launch unanswered, and the folder is the
// user's alone. The real program's launches: tests/e2e/shutdown/one_copy_test.cpp.
#include "single_instance.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include "wait.h"

#include <atomic>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ravo;
using namespace std::chrono_literals;

namespace {

using Role = SingleInstance::Role;

// A later launch's claim, on a thread of its own while this one serves the first copy's socket.
Role claimElsewhere(const QString &folder, std::chrono::milliseconds patience, bool serveMeanwhile = true)
{
    std::atomic<int> role{-1};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance later(folder);
        role = int(later.claim(patience));
    }));
    thread->start();
    if (serveMeanwhile) {
        while (!thread->isFinished())
            test::wait(QCoro::sleepFor(5ms));
    }
    thread->wait();
    return Role(role.load());
}

// A lock file as QLockFile writes it: pid, program name, host name.
void writeLock(const QString &path, qint64 pid, const QString &program)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

// The socket file a killed copy leaves behind: bound, then closed without removing it.
void leaveSocketFile(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

// The variable as it was, set or not.
struct KeptVariable
{
    explicit KeptVariable(const char *name) : name(name), set(qEnvironmentVariableIsSet(name)), value(qgetenv(name)) {}
    ~KeptVariable()
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    const char *name;
    bool set;
    QByteArray value;
};

QString programName()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

struct OneCopyCheck : ::testing::Test
{
    QTemporaryDir dir;
    QString folder = dir.path();
};

} // namespace

TEST_F(OneCopyCheck, TheFirstClaimHoldsTheLockAndALaterOneHandsOverToIt)
{
    SingleInstance first(folder);
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_EQ(first.claim(), Role::first);
    EXPECT_TRUE(QFile::exists(first.lockFile()));
    EXPECT_TRUE(QFileInfo(first.socketFile()).exists());
    EXPECT_EQ(QFileInfo(first.lockFile()).absolutePath(), QFileInfo(folder).absoluteFilePath());

    EXPECT_EQ(claimElsewhere(folder, 5s), Role::handedOver);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(claimElsewhere(folder, 5s), Role::handedOver);
    EXPECT_EQ(shown, 2);
}

TEST_F(OneCopyCheck, WhenTheFirstCopyEndsTheNextClaimIsTheFirst)
{
    auto first = std::make_unique<SingleInstance>(folder);
    ASSERT_EQ(first->claim(), Role::first);
    first.reset();
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("RavoVPN.lock"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("RavoVPN.socket"))));
    SingleInstance next(folder);
    EXPECT_EQ(next.claim(), Role::first);
}

TEST_F(OneCopyCheck, ALockWhoseProcessIsGoneIsTakenOverAndItsSocketFileReplaced)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    SingleInstance instance(folder);
    writeLock(instance.lockFile(), pid, QStringLiteral("RavoVPN"));
    leaveSocketFile(instance.socketFile());
    ASSERT_TRUE(QFileInfo::exists(instance.socketFile()));

    ASSERT_EQ(instance.claim(1s), Role::first);
    qint64 owner = 0;
    QLockFile(instance.lockFile()).getLockInfo(&owner, nullptr, nullptr);
    EXPECT_EQ(owner, QCoreApplication::applicationPid());
    EXPECT_EQ(claimElsewhere(folder, 5s), Role::handedOver) << "the new copy does not serve its socket";
}

TEST_F(OneCopyCheck, ALockWhosePidNowNamesAnotherProgramIsTakenOver)
{
    SingleInstance instance(folder);
    // This test's own pid runs, but it is not RavoVPN: the pid was reused.
    ASSERT_NE(programName(), QStringLiteral("RavoVPN"));
    writeLock(instance.lockFile(), QCoreApplication::applicationPid(), QStringLiteral("RavoVPN"));
    EXPECT_EQ(instance.claim(1s), Role::first);
}

TEST_F(OneCopyCheck, ACopyThatDoesNotAnswerLeavesALaterLaunchUnansweredWithinItsPatience)
{
    SingleInstance first(folder);
    ASSERT_EQ(first.claim(), Role::first);
    QElapsedTimer took;
    took.start();
    // This thread does not serve meanwhile: the first copy is stuck.
    EXPECT_EQ(claimElsewhere(folder, 400ms, false), Role::unanswered);
    EXPECT_LT(took.elapsed(), 3000);
    EXPECT_TRUE(QFile::exists(first.lockFile())) << "the first copy's lock was taken";
}

TEST_F(OneCopyCheck, AFolderThatCannotHoldTheLockStartsWithoutTheCheck)
{
    EXPECT_EQ(SingleInstance(QString()).claim(), Role::first);
    EXPECT_EQ(SingleInstance(dir.filePath(QStringLiteral("missing/deeper"))).claim(1s), Role::first);
}

TEST(OneCopyFolder, IsTheUsersOwnRuntimeFolderOrAPrivateFallback)
{
    const KeptVariable keptRuntime("XDG_RUNTIME_DIR");
    const KeptVariable keptCache("XDG_CACHE_HOME");
    QTemporaryDir root;
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                             | QFile::WriteUser | QFile::ExeUser;
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, ownerOnly);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8());
    EXPECT_EQ(SingleInstance::userFolder(), runtime);

    // A runtime folder others may enter is refused, and so is none at all; the stand-in is a
    // folder in the user's cache made the user's alone, never Qt's /tmp/runtime-<user>.
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("run"));
    ASSERT_TRUE(fallback.startsWith(root.filePath(QStringLiteral("cache/"))));
    QFile::setPermissions(runtime, ownerOnly | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    EXPECT_EQ(SingleInstance::userFolder(), fallback);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::userFolder(), fallback);
    const QFileInfo info(fallback);
    EXPECT_EQ(info.ownerId(), uint(::geteuid()));
    EXPECT_EQ(info.permissions(), ownerOnly);

    // A fallback someone opened up is closed again.
    QFile::setPermissions(fallback, ownerOnly | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(SingleInstance::userFolder(), fallback);
    EXPECT_EQ(QFileInfo(fallback).permissions(), ownerOnly);
}
