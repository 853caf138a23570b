// Settings the real RavoVPN program cannot save (its settings folder on a read-only mount)
// are said on the screen in the product's words, one copy of the message; the program still
// starts, from memory. The mount lives in a private mount namespace made before any thread
// starts, which the program inherits; without root the case is skipped (and says so).
#include "app_on_standins.h"

#include "platform/qt_facilities.h"
#include "services/setting_service.h"
#include "private_mounts.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

using namespace ravo;
using ravo::e2e::RunningApp;

namespace {

// Made before main, while the process is single-threaded.
const std::string namespaceFailure = test::enterPrivateMountNamespace();

constexpr int kAnswerTimeout = 40'000;
constexpr int kExitLimit = 10'000;

class UnsavedSettings : public e2e::AppOnStandins
{
protected:
    void TearDown() override
    {
        if (!m_folder.isEmpty())
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        AppOnStandins::TearDown();
    }

    // The settings folder becomes a read-only mount holding settings of a new device that point
    // at the emulator: the run's first write (the new device's, at start) cannot reach the disk.
    void makeTheSettingsReadOnly()
    {
        const QString file = QtStandardFolders().preferencesFile();
        m_folder = QFileInfo(file).absolutePath();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=256k,mode=0700"), 0)
            << std::strerror(errno);
        {
            auto settings = test::wait(SettingService::init(file));
            ASSERT_TRUE(test::wait(settings->setString(QStringLiteral("apis"), world->service.baseUrl())));
            ASSERT_TRUE(test::wait(settings->setString(QStringLiteral("secure_url"), world->service.secureUrl())));
        }
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        QFile probe(m_folder + QStringLiteral("/probe"));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is still writable";
    }

    QString m_folder;
};

TEST_F(UnsavedSettings, AreSaidOnTheScreenAndTheAppStartsFromMemory)
{
    if (!namespaceFailure.empty())
        GTEST_SKIP() << "needs root for a private mount namespace and a tmpfs: " << namespaceFailure;
    ASSERT_NO_FATAL_FAILURE(makeTheSettingsReadOnly());

    RunningApp app;
    app.start(RunningApp::Drive::welcome);
    leftovers << app.pid();
    // The new device's first writes (before the first screen) fail: the message is held until
    // the first screen is drawn, then shown for its few seconds.
    ASSERT_TRUE(app.waitFor(QStringLiteral("welcome"), e2e::kHomeTimeout)) << app.failure().toStdString();
    // One copy on the screen (that it is said once a run, however many writes fail, the
    // settings service's own test counts: tests/integration/files/checked_writes_test.cpp).
    EXPECT_EQ(app.ask(QStringLiteral("show ") + SettingService::cannotSaveText, QStringLiteral("shown"), kAnswerTimeout), "1");

    ASSERT_TRUE(app.ask(QStringLiteral("quit"), QStringLiteral("quit"), kAnswerTimeout)) << app.failure().toStdString();
    ASSERT_TRUE(app.waitForExit(kExitLimit)) << "still running after " << kExitLimit << " ms";
}

} // namespace
