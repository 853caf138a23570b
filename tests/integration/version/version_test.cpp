/*
 * Drives the update checker against a service emulator process that the suite shares, and checks
 * what the user would meet: messages, the offer dialog, the download dialog and the installer on
 * disk. A test sets the emulator's answer through its admin port, starts a check as a coroutine,
 * then finds the dialogs on the navigator's stack and presses their buttons. A check that shows an
 * offer stays unfinished until that offer is closed, so those tests hold its task and await it
 * after closing the dialog. The outcome is read from the recorded launches, messages and host
 * calls. The tests of the installer's file name and of the progress model need no emulator.
 */
#include "app/dialog_host.h"
#include "app/routes.h"
#include "app/screen_helpers.h"
#include "app/update_checks.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "curl_client.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "service_process.h"
#include "services/links.h"
#include "services/platform_channel_service.h"
#include "services/setting_service.h"
#include "services/update_progress.h"
#include "services/version.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/messenger.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "bare_routes.h"
#include "wait.h"

using namespace ravo;
using namespace std::chrono_literals;

namespace {

// Faults are matched to requests by path, so this has to stay the path that the check itself asks
// for.
const QString checkPath = QStringLiteral("/api/v1/system/check_version");
// A file the emulator serves over HTTPS under its pinned certificate.
const QString installerPath = QStringLiteral("/assets/banners/ravo-2.png");

// The system's "open with the default application", recorded.
class RecordingLauncher : public UrlLauncher
{
public:
    // Says yes to every address, so the tests reach launch() and can read the address from the
    // record.
    QCoro::Task<bool> canLaunch(QUrl) override { co_return true; }
    QCoro::Task<bool> launch(QUrl url) override
    {
        launched << url;
        co_return true;
    }
    QList<QUrl> launched;
};

// ScreenHelpers needs a clipboard to be built; the test that uses this one copies nothing.
class NoClipboard : public Clipboard
{
public:
    void setText(const QString &) override {}
    QString text() const override { return {}; }
};

// Points each folder at the test's own temporary directory, so a downloaded installer lands where
// expectedInstaller() looks and goes away with the fixture.
class PrivateFolders : public StandardFolders
{
public:
    explicit PrivateFolders(QString temp) : m_temp(std::move(temp)) {}
    QString applicationSupport() const override { return m_temp; }
    QString temporary() const override { return m_temp; }
    QString preferencesFile() const override { return m_temp + QStringLiteral("/prefs.json"); }

private:
    QString m_temp;
};

// Polls the condition, running the event loop for 20 ms between looks so that coroutines and
// network replies can move on. The condition is looked at before the limit: one that already holds
// returns without a wait, and one that turns true during the last sleep still counts. The limit
// adds up the sleeps alone, so the default of 10 s means 500 sleeps and can take somewhat longer
// by the clock.
bool eventually(const std::function<bool()> &condition, std::chrono::milliseconds limit = 10s)
{
    for (auto waited = 0ms; !condition(); waited += 20ms) {
        if (waited >= limit)
            return false;
        test::wait(QCoro::sleepFor(20ms));
    }
    return true;
}

// One emulator process serves all the tests of this fixture, while the registry, navigator,
// temporary folder and checker are new for each. What a test sets in the emulator must therefore
// be taken back in TearDown().
class VersionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        service = new ravo::testing::ServiceProcess;
        ASSERT_TRUE(service->start({QStringLiteral("--quiet")})) << service->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }

    void SetUp() override
    {
        // Stops here when the emulator is not running, since the addresses below are asked of it.
        ASSERT_TRUE(service && service->running());
        // The order matters: the emulator's two addresses go into the settings first, because the
        // transport is then initialised from that same store.
        auto &settings = *registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
        test::wait(settings.setString(QStringLiteral("apis"), service->baseUrl()));
        test::wait(settings.setString(QStringLiteral("secure_url"), service->secureUrl()));
        test::wait(registry.put(std::make_unique<superio::Transport>())->dio().init(settings.store()));

        registry.putAs<StandardFolders>(std::make_unique<PrivateFolders>(temp.path()));
        // The host's end of the platform channel: records what App asks of it.
        channel.setHandler(ChannelMessenger::Side::Host, platformChannelName(),
                           [this](QString method, QVariant) -> QCoro::Task<MethodResult> {
                               hostCalls << method;
                               co_return MethodResult::success();
                           });
        registry.put(std::make_unique<PlatformChannelService>(channel))->onInit();

        navigator.replaceAll(QStringLiteral("/about"));
        // Records each shown message once, although the messenger may signal a change again for
        // the same message or when it hides. The last serial seen is kept in the lambda between
        // calls, which is why it is mutable; a new message is one that is visible under another
        // serial.
        QObject::connect(&messenger, &Messenger::changed, [this, serial = 0]() mutable {
            if (messenger.visible() && messenger.serial() != serial)
                messages << messenger.text();
            serial = messenger.serial();
        });
    }

    // The emulator outlives the test, so an offer or a fault left in it would meet the next one.
    void TearDown() override
    {
        admin().admin("DELETE", "/admin/version");
        admin().admin("DELETE", "/admin/faults");
    }

    ravo::testing::ServiceClient admin() const { return ravo::testing::ServiceClient(*service); }

    // Makes the emulator announce version 2.0.0. In these tests type 2 is an offer that opens a
    // page and type 1 one that downloads an installer; with `force` the offer cannot be dismissed.
    // A failed ASSERT leaves this helper but not the calling test, which goes on without the
    // offer.
    void offer(int type, bool force, const QString &uri)
    {
        const QJsonObject body{{"name", "2.0.0"}, {"notes", "更快的連線\n修正問題"}, {"uri", uri},
                               {"type", type},    {"force", force}};
        ASSERT_EQ(admin().admin("POST", "/admin/version", body).status, 200);
    }
    void fault(const QJsonObject &body) { ASSERT_EQ(admin().admin("POST", "/admin/faults", body).status, 200); }

    QString installerUrl() const { return service->baseUrl() + installerPath; }
    // The installer is saved as "app" plus the extension of its address, so ravo-2.png becomes
    // app.png.
    QString expectedInstaller() const { return QDir(temp.path()).filePath(QStringLiteral("app.png")); }

    // Returns the first match from the start of the stack, or null. The kind is compared as well
    // as the name, so a screen entry never passes for a dialog.
    RouteEntry *findDialog(const QString &screen) const
    {
        for (RouteEntry *entry : navigator.stack())
            if (entry->kind() == RouteEntry::Kind::Dialog && entry->screen() == screen)
                return entry;
        return nullptr;
    }
    RouteEntry *offerEntry() const { return findDialog(QStringLiteral("AppAlertDialog")); }
    // Null both when no offer is on the stack and when its payload is of another type, so tests
    // check it before they press a button.
    AlertDialogModel *offerDialog() const
    {
        RouteEntry *entry = offerEntry();
        return entry ? qobject_cast<AlertDialogModel *>(entry->payload()) : nullptr;
    }
    UpdateProgress *progressDialog() const
    {
        RouteEntry *entry = findDialog(Version::progressScreen);
        return entry ? qobject_cast<UpdateProgress *>(entry->payload()) : nullptr;
    }
    int dialogCount() const
    {
        int count = 0;
        for (const RouteEntry *entry : navigator.stack())
            count += entry->kind() == RouteEntry::Kind::Dialog;
        return count;
    }

    // Starts a check that waits on its offer dialog; returns once the dialog is shown.
    QCoro::Task<> openOffer(Version &version, bool interactive = true)
    {
        // A QCoro task runs from the moment it is called, so the check is already under way while
        // the next line polls for its dialog.
        QCoro::Task<> check = version.checkVersion(interactive);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // Callers that go on to use the dialog have to check for it themselves.
        EXPECT_TRUE(eventually([this] { return offerDialog() != nullptr; })) << "no offer dialog";
        return check;
    }

    static inline ravo::testing::ServiceProcess *service = nullptr;
    QTemporaryDir temp;
    Registry registry;
    // The object is handed to the registry and this pointer only reads its record. It has to stand
    // after `registry` and before `links`, since members are initialised in the order of their
    // declaration.
    RecordingLauncher *launcher =
        static_cast<RecordingLauncher *>(registry.putAs<UrlLauncher>(std::make_unique<RecordingLauncher>()));
    Navigator navigator{registry, test::bareRouteTable(), routes::startup};
    NavigatorDialogHost host{navigator};
    Messenger messenger{routes::diagnose};
    ChannelMessenger channel;
    QStringList hostCalls;
    QStringList messages;
    Links links{navigator, *launcher};
    // Opens pages and installers through `links`, and so through the recording launcher. Declared
    // last, it is destroyed first, while the registry and navigator it works with still exist.
    Version version{registry, [this](QString url) { return links.openUrl(std::move(url)); }};
};

} // namespace

TEST_F(VersionTest, UpToDateIsSaidOnlyWhenAsked)
{
    // The quiet check comes first, so that the empty list proves its silence before the asked
    // check adds its one message.
    test::wait(version.checkVersion(false));
    EXPECT_TRUE(messages.isEmpty());
    test::wait(version.checkVersion(true));
    EXPECT_EQ(messages, QStringList{Version::upToDateText});
    EXPECT_EQ(dialogCount(), 0);
    EXPECT_FALSE(version.checking());
}

TEST_F(VersionTest, FailuresAreShownOnlyWhenAsked)
{
    struct Case
    {
        const char *what;
        QJsonObject fault;
        QString message;
    };
    // Each fault is set for two times because a case runs two checks against it, the quiet one and
    // the asked one.
    const Case cases[] = {
        {"service refusal", {{"path", checkPath}, {"status", 500}, {"code", -500}, {"times", 2}},
         Messenger::serviceErrorText},
        {"connection dropped", {{"path", checkPath}, {"drop", true}, {"times", 2}}, Messenger::networkErrorText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        fault(c.fault);
        test::wait(version.checkVersion(false));
        EXPECT_TRUE(messages.isEmpty());
        test::wait(version.checkVersion(true));
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(version.checking()) << "a failed check does not block the next one";
        admin().admin("DELETE", "/admin/faults");
    }
    // And the next check goes through.
    messages.clear();
    test::wait(version.checkVersion(true));
    EXPECT_EQ(messages, QStringList{Version::upToDateText});
}

TEST_F(VersionTest, TwoQuickChecksShowOneOfferThatOpensItsPage)
{
    offer(2, false, QStringLiteral("https://www.ravo.test/download"));
    QCoro::Task<> first = version.checkVersion(true);
    test::wait(version.checkVersion(true)); // returns at once: a check is running
    ASSERT_TRUE(eventually([this] { return offerDialog() != nullptr; }));
    // Gives a second offer, had the second check made one, time to appear before the dialogs are
    // counted.
    test::wait(QCoro::sleepFor(100ms));
    EXPECT_EQ(dialogCount(), 1);
    EXPECT_TRUE(version.checking());

    AlertDialogModel *dialog = offerDialog();
    EXPECT_EQ(dialog->title(), QStringLiteral("新版本可用 v2.0.0"));
    EXPECT_EQ(dialog->text(), QStringLiteral("更快的連線\n修正問題"));
    EXPECT_EQ(dialog->okLabel(), QStringLiteral("前往"));
    EXPECT_EQ(dialog->cancelLabel(), QStringLiteral("取消"));
    EXPECT_TRUE(offerEntry()->dismissible());

    dialog->ok();
    ASSERT_TRUE(eventually([this] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched, QList<QUrl>{QUrl(QStringLiteral("https://www.ravo.test/download"))});
    EXPECT_EQ(offerDialog(), dialog) << "confirming leaves the offer open";

    // The first check is still waiting on its offer; closing it is what lets the await on the next
    // line end.
    dialog->cancel();
    test::wait(std::move(first));
    EXPECT_EQ(dialogCount(), 0);
    EXPECT_FALSE(version.checking());
    // Cancelling an offer that is not forced must not ask the host to end the application.
    EXPECT_TRUE(hostCalls.isEmpty());
}

TEST_F(VersionTest, AForcedOfferStaysAndItsCancelEndsTheApplication)
{
    offer(2, true, QStringLiteral("https://www.ravo.test/download"));
    // A quiet check shows an offer all the same: being quiet holds back only the messages.
    QCoro::Task<> check = openOffer(version, false);
    ASSERT_NE(offerDialog(), nullptr);
    EXPECT_EQ(offerDialog()->cancelLabel(), QStringLiteral("結束應用程式"));
    EXPECT_FALSE(offerEntry()->dismissible());

    // Neither way out may close a forced offer, which is why the dialog is looked up again after
    // both.
    host.dismiss(offerEntry()); // a tap outside
    host.back();                // the system back request
    ASSERT_NE(offerDialog(), nullptr);

    offerDialog()->cancel();
    ASSERT_TRUE(eventually([this] { return !hostCalls.isEmpty(); }));
    EXPECT_EQ(hostCalls, QStringList{QStringLiteral("terminate")});

    // The host's handler only records the request and the process lives on, so the test closes the
    // offer itself; otherwise the check would never finish.
    AppAlertDialog::closeTop();
    test::wait(std::move(check));
    EXPECT_FALSE(version.checking());
}

TEST_F(VersionTest, AnUpgradeDownloadsOpensAndKeepsTheInstaller)
{
    offer(1, false, installerUrl());
    QCoro::Task<> check = openOffer(version, false);
    ASSERT_NE(offerDialog(), nullptr);
    EXPECT_EQ(offerDialog()->okLabel(), QStringLiteral("升級"));

    // These copies are taken at each change because the dialog closes by itself after a good
    // download, and its model cannot be relied on from then on.
    QStringList titles;
    double runningProgress = 0;
    QString lastPercent;
    offerDialog()->ok();
    UpdateProgress *progress = progressDialog();
    ASSERT_NE(progress, nullptr) << "the progress dialog shows at once";
    EXPECT_EQ(progress->title(), QStringLiteral("正在下載"));
    EXPECT_EQ(progress->buttonText(), QStringLiteral("取消"));
    EXPECT_EQ(progress->percentText(), QStringLiteral("0%"));
    EXPECT_FALSE(findDialog(Version::progressScreen)->dismissible());
    host.back();
    EXPECT_EQ(progressDialog(), progress) << "back does not close it";
    QObject::connect(progress, &UpdateProgress::changed, [&] {
        titles << progress->title();
        // Taken only while the download runs, so the 1.0 expected below must come from the bytes
        // received and not from the finished stage.
        if (progress->running())
            runningProgress = progress->progress();
        lastPercent = progress->percentText();
    });

    ASSERT_TRUE(eventually([this] { return !launcher->launched.isEmpty(); }));
    // The launcher is given a file address, so the path is converted before the two are compared.
    const QUrl opened = QUrl::fromLocalFile(expectedInstaller());
    EXPECT_EQ(launcher->launched, QList<QUrl>{opened});
    EXPECT_EQ(runningProgress, 1.0) << "every byte announced arrived";
    EXPECT_EQ(lastPercent, QStringLiteral("100%"));
    EXPECT_EQ(titles.last(), QStringLiteral("下載完成"));
    EXPECT_EQ(version.downloadedFile(), expectedInstaller());
    QFile file(expectedInstaller());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG")) << "the served file, whole";
    file.close();
    ASSERT_TRUE(eventually([this] { return progressDialog() == nullptr; })) << "closed once opened";
    ASSERT_NE(offerDialog(), nullptr);

    // Confirming again opens the same installer; the file is not fetched again (the
    // emulator would now refuse it).
    fault({{"path", installerPath}, {"status", 404}});
    offerDialog()->ok();
    // One launch from the download and one from this second confirmation, with no progress dialog
    // for the latter.
    ASSERT_TRUE(eventually([this] { return launcher->launched.size() == 2; }));
    EXPECT_EQ(launcher->launched.last(), opened);
    EXPECT_EQ(progressDialog(), nullptr);

    offerDialog()->cancel();
    test::wait(std::move(check));

    // The next check starts by removing the installer of the last one.
    admin().admin("DELETE", "/admin/version");
    // With the offer withdrawn this check ends without a dialog, so it can be awaited directly.
    test::wait(version.checkVersion(false));
    EXPECT_FALSE(QFile::exists(expectedInstaller()));
    EXPECT_FALSE(version.downloadedFile().has_value());
}

TEST_F(VersionTest, CancellingTheDownloadKeepsNothing)
{
    // The file is slow to come: the user gives up meanwhile.
    fault({{"path", installerPath}, {"delay_ms", 1500}});
    offer(1, false, installerUrl());
    QCoro::Task<> check = openOffer(version);
    offerDialog()->ok();
    UpdateProgress *progress = progressDialog();
    ASSERT_NE(progress, nullptr);
    bool hidContent = false;
    // Pressing the button changes the model and closes the dialog within one call, so the state in
    // between is caught through the signal.
    QObject::connect(progress, &UpdateProgress::changed, [&] { hidContent = !progress->showContent(); });
    progress->pressButton();
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(hidContent) << "a cancelled download shows no content";

    // The file is held back for 1.5 s; waiting 2.5 s leaves a late reply a full second to do harm,
    // such as writing the file or opening it.
    test::wait(QCoro::sleepFor(2500ms)); // past the moment the file would have arrived
    EXPECT_TRUE(launcher->launched.isEmpty());
    EXPECT_FALSE(version.downloadedFile().has_value());
    EXPECT_FALSE(QFile::exists(expectedInstaller()));
    ASSERT_NE(offerDialog(), nullptr) << "the offer stays for another try";

    // Which then downloads afresh.
    offerDialog()->ok();
    // The polling limit of 10 s leaves ample room for the delay, should the fault still apply to
    // this second request.
    ASSERT_TRUE(eventually([this] { return !launcher->launched.isEmpty(); }));
    EXPECT_TRUE(QFile::exists(expectedInstaller()));
    offerDialog()->cancel();
    test::wait(std::move(check));
}

TEST_F(VersionTest, AFailedDownloadSaysSoUntilClosed)
{
    struct Case
    {
        const char *what;
        QString uri;
    };
    // Three ways to fail that must end alike: an error answer from the server, an address that is
    // not HTTPS, and a connection that cannot be made.
    const Case cases[] = {
        {"the server refuses", service->baseUrl() + QStringLiteral("/assets/banners/missing!.png")},
        // The same file is offered over plain HTTP by the admin port: never taken.
        {"not https", service->adminUrl() + QStringLiteral("/files/2048")},
        {"nobody answers", QStringLiteral("https://127.0.0.1:1/app.dmg")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        offer(1, false, c.uri);
        QCoro::Task<> check = openOffer(version);
        offerDialog()->ok();
        UpdateProgress *progress = progressDialog();
        ASSERT_NE(progress, nullptr);
        // The model can be read through this pointer for as long as its dialog is open, and a
        // failed download leaves it open.
        ASSERT_TRUE(eventually([progress] { return !progress->running(); }));
        EXPECT_EQ(progress->title(), QStringLiteral("下載失敗"));
        EXPECT_EQ(progress->buttonText(), QStringLiteral("關閉"));
        EXPECT_TRUE(progress->showContent());
        // Time for the dialog to close by itself, as it does after a successful download; here it
        // must not.
        test::wait(QCoro::sleepFor(50ms));
        EXPECT_EQ(progressDialog(), progress) << "stays until the user closes it";

        progress->pressButton();
        EXPECT_EQ(progressDialog(), nullptr);
        EXPECT_TRUE(launcher->launched.isEmpty());
        EXPECT_FALSE(version.downloadedFile().has_value());
        // The preferences are kept in memory, so nothing else writes to this folder and any file
        // found would be a leftover of the download.
        EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty()) << "no partial installer left";
        offerDialog()->cancel();
        test::wait(std::move(check));
    }
}

TEST_F(VersionTest, EachOpeningOfTheAboutScreenChecksWithItsOwnChecker)
{
    NoClipboard clipboard;
    ScreenHelpers helpers(links, clipboard);
    installScreenUpdateCheck(registry, navigator, helpers);

    helpers.checkForUpdates();
    ASSERT_TRUE(eventually([this] { return messages == QStringList{Version::upToDateText}; }));
    // The checker is looked up as a child of the current entry, which ties its life to that
    // screen. QPointer turns null when the object is destroyed, and the end of the test relies on
    // that.
    QPointer<Version> first = navigator.current()->findChild<Version *>();
    ASSERT_TRUE(first);

    navigator.go(QStringLiteral("/about"));
    helpers.checkForUpdates();
    ASSERT_TRUE(eventually([this] { return messages.size() == 2; }));
    QPointer<Version> second = navigator.current()->findChild<Version *>();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);

    // Going back removes the second screen, while the first is still on the stack and keeps its
    // checker. The removal may be completed later by the event loop, hence the polling.
    navigator.back();
    EXPECT_TRUE(eventually([&] { return second.isNull(); })) << "it goes with its screen";
    EXPECT_TRUE(first);
}

// The extension comes from an address the service sends and ends up in a file name on disk, so
// whatever is not short and plain is dropped and the file is just "app".
TEST(InstallerPath, OnlyAPlainExtensionIsKept)
{
    struct Case
    {
        const char *uri;
        const char *file;
    };
    // What counts is the text after the last dot of the path's last part. In
    // RavoVPN.pkg?from=app.exe#x.zip the query and fragment are ignored, leaving pkg; .tar.gz
    // gives gz; the dot in /v2.0/latest belongs to a folder and gives nothing. Encoded characters
    // are judged by what they stand for: %2F and %5C are path separators, so those extensions are
    // refused, while in x.dmg%00.txt the last dot comes after the null and txt is kept. Non-ASCII
    // letters, a space or 22 letters are refused too.
    const Case cases[] = {
        {"https://dl.ravo.test/mac/RavoVPN-2.0.0.dmg", "app.dmg"},
        {"https://dl.ravo.test/RavoVPN.pkg?from=app.exe#x.zip", "app.pkg"},
        {"https://dl.ravo.test/RavoVPN.tar.gz", "app.gz"},
        {"https://dl.ravo.test/latest", "app"},
        {"https://dl.ravo.test/v2.0/latest", "app"},
        {"https://dl.ravo.test/RavoVPN.", "app"},
        {"https://dl.ravo.test/x.dmg%2F..%2F..%2Fetc%2Fpasswd", "app"},
        {"https://dl.ravo.test/x.d..%5Cevil", "app"},
        {"https://dl.ravo.test/x.dmg%00.txt", "app.txt"},
        {"https://dl.ravo.test/x.%E6%AA%94%E6%A1%88", "app"},
        {"https://dl.ravo.test/x.averyverylongextension", "app"},
        {"https://dl.ravo.test/x.d mg", "app"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Version::installerPath(QStringLiteral("/tmp/ravo"), QString::fromUtf8(c.uri)),
                  QStringLiteral("/tmp/ravo/") + QString::fromUtf8(c.file))
            << c.uri;
}

// What the download dialog shows along the way, including what the emulator never sends:
// a file of unknown size and a server sending more than it announced.
TEST(UpdateProgressModel, ShowsOnlyWhatItKnows)
{
    struct Case
    {
        const char *what;
        qint64 received, total;
        double progress;
        bool indeterminate;
        const char *percent;
    };
    // Percentages are rounded down, so 999 of 1000 shows 99% and 100% is left for the whole file.
    // Receiving 1500 of 1000 is held at 1. A total of -1 means the size is unknown: the bar is
    // indeterminate and the label gives the amount, 3 * 1048576 bytes as 3MB, or 0% while nothing
    // has come.
    const Case cases[] = {
        {"before the first byte", 0, 1000, 0, false, "0%"},
        {"part of it", 333, 1000, 0.333, false, "33%"},
        {"just under the end", 999, 1000, 0.999, false, "99%"},
        {"every byte", 1000, 1000, 1, false, "100%"},
        {"more than announced", 1500, 1000, 1, false, "100%"},
        {"size unknown", 3 * 1048576, -1, 0, true, "3MB"},
        {"size unknown, nothing yet", 0, -1, 0, true, "0%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UpdateProgress progress;
        progress.setReceived(c.received, c.total);
        EXPECT_DOUBLE_EQ(progress.progress(), c.progress);
        EXPECT_EQ(progress.indeterminate(), c.indeterminate);
        EXPECT_EQ(progress.percentText(), QString::fromUtf8(c.percent));
        EXPECT_EQ(progress.title(), QStringLiteral("正在下載"));
        EXPECT_EQ(progress.buttonText(), QStringLiteral("取消"));

        // Completion overrides the count: the row with 333 of 1000 goes from 33% to 100%, and the
        // rows of unknown size stop being indeterminate.
        progress.finish(UpdateProgress::Stage::Completed);
        EXPECT_EQ(progress.percentText(), QStringLiteral("100%"));
        EXPECT_FALSE(progress.indeterminate());
        EXPECT_EQ(progress.title(), QStringLiteral("下載完成"));
        EXPECT_EQ(progress.buttonText(), QStringLiteral("關閉"));
    }

    // Once failed, the model ignores both a later completion and later bytes: received stays at
    // 10, not 20. It is no longer indeterminate either, although its size was never known.
    UpdateProgress failed;
    failed.setReceived(10, -1);
    failed.finish(UpdateProgress::Stage::Failed);
    failed.finish(UpdateProgress::Stage::Completed); // a stage, once ended, stays
    failed.setReceived(20, 20);
    EXPECT_EQ(failed.title(), QStringLiteral("下載失敗"));
    EXPECT_FALSE(failed.indeterminate());
    EXPECT_EQ(failed.received(), 10);
}
