// The diagnosis against real peers: nginx over HTTPS as the portal (200, 301, or a closed
// port), the emulator's DNS-over-HTTPS table as both resolver groups, and the emulator's
// system.support through the app's own transport (answering, refusing, or dropping).
#include "app_world.h"

#include "controllers/diagnostics/diagnose_controller.h"
#include "controllers/diagnostics/diagnosis.h"
#include "nginx_server.h"
#include "platform/facilities.h"
#include "services/setting_service.h"
#include "superio/cache.h"
#include "superio/dns.h"
#include "superio/doh_resolver.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/log_file.h"
#include "util/spawn.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

// Runs the three-step diagnosis (internet, names, service) against local servers and checks its
// results, the texts of its controller and the copied report. The fixture hands the diagnosis two
// hooks, one that builds a resolver and one that resets the transport, and both record their calls
// in the fixture. Tests steer a run by choosing the portal address, the provider lists, the
// emulator's DNS table and injected faults before it starts. The results read 0 for not checked,
// -1 for running, 1 for good, 2 for degraded and 3 for failed.
class RecordingClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { copied = text; }
    QString text() const override { return copied; }
    QString copied;
};

// The certificates and nginx are shared by the whole suite, while the provider lists and the
// recorded calls belong to one test. The hooks capture this fixture, so a diagnosis must not still
// be running when its test ends.
class DiagnoseTest : public AppWorld
{
protected:
    static void SetUpTestSuite()
    {
        AppWorld::SetUpTestSuite();
        pki = new test::TestPki;
        nginx = new test::NginxServer({test::NginxSite{pki->issued()}});
        // The portal's certificate is checked as usual, against the test CA.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The CA goes into a copy of the default configuration, which counts for nothing until it
        // is set back. Later TLS connections that use the default then accept nginx's certificate;
        // without it the portal step would fail at the handshake.
        tls.addCaCertificate(pki->ca());
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    static void TearDownTestSuite()
    {
        // In reverse order of creation, since nginx was set up with a certificate issued by the
        // test PKI.
        delete nginx;
        delete pki;
        AppWorld::TearDownTestSuite();
    }
    void SetUp() override
    {
        AppWorld::SetUp();
        startServices();
        // Both groups start at the same emulator endpoint, so the first lookup succeeds unless a
        // test changes a list or the table.
        firstProviders = secondProviders = {QUrl(service->adminUrl() + "/dns-query")};
    }
    void TearDown() override
    {
        // Puts the localhost entry back after a test that emptied it. This has to come before the
        // base teardown, while the emulator can still be asked.
        admin().admin("POST", "/admin/dns", {{"localhost", QJsonObject{{"A", QJsonArray{"127.0.0.1"}}}}});
        AppWorld::TearDown();
    }

    QUrl portal(const QString &path) const
    {
        // The host is the name localhost, not an address, because that is the entry the emulator's
        // DNS table holds for the names step.
        return QUrl(QStringLiteral("https://localhost:%1%2").arg(nginx->port(0)).arg(path));
    }
    // A loopback port nothing listens on: the portal of a machine without internet.
    static quint16 closedPort()
    {
        // The system picks a free port, and the listener goes out of scope on return, so the
        // number is read while it still listens and is closed by the time the caller uses it.
        QTcpServer closed;
        if (!closed.listen(QHostAddress::LocalHost))
            ADD_FAILURE() << "no loopback port to close";
        return closed.serverPort();
    }

    std::shared_ptr<Diagnosis> makeDiagnosis(QUrl portalUrl)
    {
        Diagnosis::Options options;
        options.portal = std::move(portalUrl);
        options.pause = 50ms;
        // The first lookup leaves out the China group, the second the overseas one.
        options.resolver = [this](bool china, bool overseas) {
            // A lookup has to ask exactly one group; both or neither would make the recorded order
            // meaningless.
            EXPECT_NE(china, overseas);
            asked << (china ? QStringLiteral("china") : QStringLiteral("overseas"));
            // The lists are read when the lookup happens, not when the diagnosis is made. Overseas
            // selects firstProviders, China secondProviders. Both resolvers work with the cache of
            // the app's own transport.
            return std::make_unique<superio::DNS>(
                std::make_unique<superio::DohResolver>(overseas ? firstProviders : secondProviders),
                registry.get<superio::Transport>().cache());
        };
        // The count goes up in either mode. With resetForReal false the transport stays as it was,
        // so the retry goes back to the emulator.
        options.resetTransport = [this]() -> QCoro::Task<> {
            ++resets;
            if (resetForReal)
                co_await superio::dioOf(registry).reset();
        };
        return Diagnosis::create(registry, std::move(options));
    }
    // Running out of time is not reported here: the function just returns, and the caller's next
    // expectation has to notice that the condition was not met.
    static void waitUntil(const std::function<bool()> &done, int ms = 15'000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            settle();
    }

    static inline test::TestPki *pki = nullptr;
    static inline test::NginxServer *nginx = nullptr;
    QList<QUrl> firstProviders;
    QList<QUrl> secondProviders;
    QStringList asked;
    int resets = 0;
    bool resetForReal = true;
};

TEST_F(DiagnoseTest, AllGoodOrARedirectingPortal)
{
    const struct {
        QString path;
        QList<int> results;
    } cases[] = {
        {QStringLiteral("/api/status"), {1, 1, 1}},
        // A 301 answers, but not as a portal should: degraded, and the diagnosis goes on.
        {QStringLiteral("/moved"), {2, 1, 1}},
    };
    for (const auto &c : cases) {
        const auto diagnosis = makeDiagnosis(portal(c.path));
        DiagnoseController controller(registry, diagnosis);
        test::wait(diagnosis->diagnose());
        EXPECT_EQ(diagnosis->results(), c.results) << c.path.toStdString();
        EXPECT_EQ(diagnosis->state(), Diagnosis::finished);
        EXPECT_EQ(controller.stateText(), QStringLiteral("診斷已完成"));
        EXPECT_EQ(controller.buttonText(), QStringLiteral("重新診斷"));
        EXPECT_TRUE(controller.suggestions());
        EXPECT_FALSE(controller.serviceFailed());
    }
    // The list is not cleared between the two cases, so two entries mean one lookup per case. A
    // fallback to the second group would add a "china".
    EXPECT_EQ(asked, QStringList({"overseas", "overseas"})) << "found at the first lookup each time";
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(messages.isEmpty()) << "the diagnosis shows no message";
}

TEST_F(DiagnoseTest, WithoutInternetOnlyTheFirstStepIsMarked)
{
    // The refused connection gives the first step a 3, and the other two keep their 0. That no
    // resolver was built shows the diagnosis ended there.
    const auto diagnosis = makeDiagnosis(QUrl(QStringLiteral("https://localhost:%1/").arg(closedPort())));
    DiagnoseController controller(registry, diagnosis);
    test::wait(diagnosis->diagnose());
    EXPECT_EQ(diagnosis->results(), QList<int>({3, 0, 0}));
    EXPECT_EQ(diagnosis->state(), Diagnosis::finished);
    EXPECT_FALSE(controller.suggestions());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DiagnoseTest, TheCopiedReportHoldsTheResultsAndTheLogsLastLines)
{
    QTemporaryDir logs;
    // The registry owns the log and the clipboard; the raw pointers are kept for writing and for
    // reading back.
    auto *log = registry.put(std::make_unique<LogFile>(logs.path()));
    for (int i = 1; i <= DiagnoseController::reportLogLines + 5; ++i)
        log->write(QStringLiteral("log line %1").arg(i));
    auto *clipboard = static_cast<RecordingClipboard *>(registry.putAs<Clipboard>(std::make_unique<RecordingClipboard>()));
    const auto diagnosis = makeDiagnosis(QUrl(QStringLiteral("https://localhost:%1/").arg(closedPort())));
    DiagnoseController controller(registry, diagnosis);
    test::wait(diagnosis->diagnose());

    controller.copyReport();
    const QStringList lines = clipboard->copied.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("診斷：診斷已完成"))) << clipboard->copied.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("本地網路：失敗")));
    EXPECT_TRUE(lines.contains(QStringLiteral("域名解析：未檢查")));
    EXPECT_TRUE(lines.contains(QStringLiteral("數據傳輸：未檢查")));
    EXPECT_FALSE(lines.contains(QStringLiteral("log line 5"))) << "only the last lines";
    EXPECT_TRUE(lines.contains(QStringLiteral("log line 6")));
    // The report ends with a line break, so splitting leaves an empty last element: "a\nb\n" gives
    // "a", "b" and "". The newest log line is therefore the last but one.
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("log line %1").arg(DiagnoseController::reportLogLines + 5));
    EXPECT_EQ(messages, QStringList({"已複製"}));
}

TEST_F(DiagnoseTest, NamesFoundFirstSecondOrNever)
{
    const struct {
        const char *what;
        bool firstDown;
        bool emptyTable;
        int result;
        QStringList asked;
    } cases[] = {
        {"found by the overseas group", false, false, 1, {"overseas"}},
        {"found by the China group only", true, false, 2, {"overseas", "china"}},
        {"found by neither", false, true, 3, {"overseas", "china"}},
    };
    for (const auto &c : cases) {
        // The record is shared by the cases, and each one expects just its own lookups.
        asked.clear();
        // A provider on a closed port refuses at once.
        firstProviders = {c.firstDown ? QUrl(QStringLiteral("http://127.0.0.1:1/dns-query"))
                                      : QUrl(service->adminUrl() + "/dns-query")};
        // This case comes last because the emptied table stays in force until TearDown. Here both
        // groups reach the emulator, and neither finds an address.
        if (c.emptyTable) {
            ASSERT_EQ(admin().admin("POST", "/admin/dns", {{"localhost", QJsonObject()}}).status, 200);
        }
        const auto diagnosis = makeDiagnosis(portal(QStringLiteral("/api/status")));
        test::wait(diagnosis->diagnose());
        EXPECT_EQ(diagnosis->results().at(Diagnosis::names), c.result) << c.what;
        EXPECT_EQ(diagnosis->results().at(Diagnosis::service), 1) << c.what << ": the service step still ran";
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST_F(DiagnoseTest, TheServiceAnsweringRefusingOrUnreachable)
{
    // The contact details are stored before a controller exists, so the loop can expect the same
    // three values whatever the service step gives.
    test::wait(settings().setString(QStringLiteral("stt_of_url"), QStringLiteral("https://ravo.example/")));
    test::wait(settings().setString(QStringLiteral("stt_email"), QStringLiteral("support@ravo.example")));
    test::wait(settings().setCryptString(QStringLiteral("stt_gr_url"), QStringLiteral("https://t.me/ravo_example")));
    const QString support = QStringLiteral("/api/v1/system/support");
    const struct {
        const char *what;
        int status;
        bool drop;
        int times;
        bool resetForReal;
        int result;
        int resets;
    } cases[] = {
        // A refusal is an answer: the data got through.
        {"a JSON-RPC error on the first try", 500, false, 1, true, 1, 0},
        {"dropped once, then answered after the reset", 0, true, 1, false, 2, 1},
        {"dropped, then unreachable at the built-in addresses", 0, true, 2, true, 3, 1},
    };
    for (const auto &c : cases) {
        resets = 0;
        resetForReal = c.resetForReal;
        // The fault hits the first c.times requests to the support path. Dropped once, the first
        // try fails, the reset is counted and the second try is answered: result 2, one reset. The
        // refusal is answered on the first try, so it gives 1 and no reset.
        fault(support, c.status, c.drop, c.times);
        const auto diagnosis = makeDiagnosis(portal(QStringLiteral("/api/status")));
        DiagnoseController controller(registry, diagnosis);
        test::wait(diagnosis->diagnose());
        EXPECT_EQ(diagnosis->results(), QList<int>({1, 1, c.result})) << c.what;
        EXPECT_EQ(resets, c.resets) << c.what;
        EXPECT_TRUE(controller.suggestions()) << c.what;
        EXPECT_EQ(controller.serviceFailed(), c.result == 3) << c.what;
        EXPECT_EQ(controller.officialUrl(), QStringLiteral("https://ravo.example/"));
        EXPECT_EQ(controller.email(), QStringLiteral("support@ravo.example"));
        EXPECT_EQ(controller.groupUrl(), QStringLiteral("https://t.me/ravo_example"));
        // Clears what is left of the fault, so that it cannot reach the next case's requests.
        admin().admin("DELETE", "/admin/faults");
    }
}

TEST_F(DiagnoseTest, CancellingDuringTheFirstStepStopsUnmarked)
{
    // Accepts and never answers: the portal's TLS handshake waits.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const auto diagnosis = makeDiagnosis(QUrl(QStringLiteral("https://localhost:%1/").arg(silent.serverPort())));
    DiagnoseController controller(registry, diagnosis);
    // Starts the run without waiting for it, since the handshake with the silent server would hold
    // up the test.
    controller.press();
    // The first wait sees the step marked as running, the second sees its connection arrive, so
    // the cancel below interrupts a request that is really under way.
    waitUntil([&] { return diagnosis->results().at(Diagnosis::internet) == -1; });
    waitUntil([&] { return silent.hasPendingConnections(); }, 3000);
    EXPECT_EQ(controller.buttonText(), QStringLiteral("取消診斷"));

    // True means that going back was held up and turned into a cancel. The state passes through
    // cancelling first, because the pending request still has to unwind.
    EXPECT_TRUE(controller.interceptBack());
    EXPECT_EQ(diagnosis->state(), Diagnosis::cancelling);
    EXPECT_EQ(controller.buttonText(), QStringLiteral("正在取消"));
    waitUntil([&] { return diagnosis->state() == Diagnosis::cancelled; }, 3000);
    EXPECT_EQ(controller.stateText(), QStringLiteral("診斷已取消"));
    EXPECT_EQ(diagnosis->results(), QList<int>({-1, 0, 0})) << "step 1 was not marked";
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(controller.suggestions());
    EXPECT_FALSE(controller.interceptBack()) << "nothing runs any more";
}

} // namespace
