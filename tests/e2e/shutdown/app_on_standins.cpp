/*
 * Gives each suite one World: a private root, a started emulator and a settings file that names
 * its URLs, all in place before a test launches the program. SetUp fails a test whose World did
 * not get ready. connectApp notes the pids it finds in `leftovers`, and TearDown kills those still
 * running.
 */
#include "app_on_standins.h"

#include "processes.h"
#include "screen.h"

#include "platform/qt_facilities.h"
#include "services/setting_service.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <csignal>

namespace ravo::e2e {

World::World()
{
    if (!root.isValid() || !service.start({QStringLiteral("--quiet")}))
        return;
    // The app finds the emulator the way the demo script points it there: in its settings.
    auto settings = test::wait(SettingService::init(QtStandardFolders().preferencesFile()));
    test::wait(settings->setString(QStringLiteral("apis"), service.baseUrl()));
    test::wait(settings->setString(QStringLiteral("secure_url"), service.secureUrl()));
    // Set last, so the early return above leaves it false and SetUp reports the emulator's error.
    ready = true;
}

QString World::recordFile() const
{
    return root.filePath(QStringLiteral("data/Ravo/RavoVPN/connection.json"));
}

World *AppOnStandins::world = nullptr;

void AppOnStandins::SetUpTestSuite()
{
    world = new World;
}

void AppOnStandins::TearDownTestSuite()
{
    delete world;
    world = nullptr;
}

void AppOnStandins::SetUp()
{
    ASSERT_TRUE(world->ready) << world->service.error().toStdString();
}

void AppOnStandins::TearDown()
{
    for (qint64 pid : std::as_const(leftovers)) {
        if (test::processRunning(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    // execute() waits for the helper to end, so the next test does not start before that.
    QProcess::execute(QDir(world->root.path()).filePath(QStringLiteral("data/Ravo/proxy_conf_helper")), {"-m", "off"});
}

// A failed ASSERT returns from this method only; callers must check HasFatalFailure() before they
// go on.
void AppOnStandins::connectApp(RunningApp &app)
{
    app.start(RunningApp::Drive::connect);
    ASSERT_TRUE(app.waitFor(QStringLiteral("connected"), kConnectedTimeout)) << app.failure().toStdString();
    client = app.child(QStringLiteral("rv-ss-local"));
    watchdog = app.child(QStringLiteral("rv-watchdog"));
    // Noted ahead of the checks below, so TearDown still ends the program when one of them fails.
    leftovers << app.pid() << client << watchdog;
    ASSERT_NE(client, 0) << "no local client runs";
    ASSERT_NE(watchdog, 0) << "no watchdog runs";
    ASSERT_EQ(systemProxy().value("web_enabled"), "1");
    // The record is written on the app's writer thread: it may land just after "已連線".
    ASSERT_TRUE(Screen::waitUntil([&] { return QFile::exists(world->recordFile()); }, 2000));
}

bool AppOnStandins::proxyOff(const QHash<QString, QString> &proxy)
{
    static const QStringList kinds{"web", "secureweb", "socks", "auto"};
    // A missing key yields an empty string, not "0", so a state without auto_enabled does not
    // count as off.
    return std::all_of(kinds.begin(), kinds.end(),
                       [&](const QString &kind) { return proxy.value(kind + "_enabled") == u"0"; });
}

} // namespace ravo::e2e
