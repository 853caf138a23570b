#include "controllers/diagnostics/network_test.h"

#include "core/registry.h"
#include "http/cancel_token.h"
#include "http/client.h"
#include "http/deferred.h"
#include "http/network_adapter.h"
#include "http/transport_error.h"
#include "platform/facilities.h"
#include "proxy/profile.h"
#include "services/node_profile.h"
#include "services/node_service.h"
#include "services/vpn_service.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/net.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>

#include <stdexcept>

namespace ravo {

std::shared_ptr<NetworkTest> NetworkTest::create(Registry &registry, Targets targets, Limits limits)
{
    return std::shared_ptr<NetworkTest>(new NetworkTest(registry, std::move(targets), limits));
}

NetworkTest::NetworkTest(Registry &registry, Targets targets, Limits limits)
    : m_registry(registry), m_targets(std::move(targets)), m_limits(limits)
{
}

NetworkTest::~NetworkTest() = default;

QString NetworkTest::temporaryFile() const
{
    const auto *folders = m_registry.find<StandardFolders>();
    const QString folder = folders ? folders->temporary() : QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("ravotest.cache"));
}

QCoro::Task<> NetworkTest::startTest()
{
    const auto self = shared_from_this();
    if (m_state == running || m_state == cancelling)
        co_return;
    auto &vpn = m_registry.get<VpnService>();
    if (!vpn.isStopped()) {
        AppAlertDialog::Options options;
        options.title = QStringLiteral("斷開線路連線");
        options.okLabel = QStringLiteral("斷開");
        const auto answer = co_await AppAlertDialog::show(QStringLiteral("網路檢測需要斷開已連線的線路"), std::move(options));
        if (answer != true)
            co_return;
        co_await vpn.disconnect();
    }
    if (m_state == cancelling)
        co_return;
    co_await run();
}

QCoro::Task<> NetworkTest::run()
{
    m_completion = std::make_unique<http::Deferred<bool>>();
    m_cancelToken.reset();
    m_report.clear();
    emit reportChanged();
    m_grades = {0, 0, 0, 0, 0};
    emit gradesChanged();
    setState(running);

    co_await _pingCN();
    if (m_state >= 0)
        co_await _downloadCN();
    if (m_state >= 0) {
        std::exception_ptr failure;
        co_await capture(nodeSteps(), failure);
        if (failure) {
            qCWarning(lcApp).noquote() << "network_test Connect error: " + http::describeFailure(failure);
            if (m_state == running) {
                addLine(QStringLiteral("線路連線: 異常\n"));
                setGrade(NetworkCheck::nodeLink, 1);
                setState(failed);
            }
        }
    }
    co_await _clearTest();
    if (m_state > 0)
        setState(finished);
    if (!m_report.isEmpty())
        qCInfo(lcApp).noquote() << m_report;
    m_completion->resolve(true);
}

QCoro::Task<> NetworkTest::cancelTest()
{
    const auto self = shared_from_this();
    if (m_state != running)
        co_return;
    setState(cancelling);
    // The state settles no sooner than this, so "正在取消.." is seen.
    auto delay = QCoro::sleepFor(m_limits.cancelDelay);
    if (m_cancelToken)
        m_cancelToken->cancel();
    if (m_completion) {
        const http::Deferred<bool> completion = *m_completion;
        co_await completion;
    }
    co_await std::move(delay);
    setState(cancelled);
}

QCoro::Task<> NetworkTest::_pingCN()
{
    const PingFigures figures = co_await _ping(m_targets.pingHost);
    addLine(pingLine(QStringLiteral("本地網路"), figures));
    gradeWhileRunning(NetworkCheck::localNetwork, pingGrade(NetworkCheck::localNetwork, figures));
}

QCoro::Task<> NetworkTest::_downloadCN()
{
    const DownloadFigures figures = co_await _download(m_targets.domesticUrl);
    if (m_state != running)
        co_return;
    addLine(downloadLine(QStringLiteral("本地網速"), figures));
    setGrade(NetworkCheck::localSpeed, speedGrade(NetworkCheck::localSpeed, figures.speed()));
}

QCoro::Task<> NetworkTest::nodeSteps()
{
    const models::Node node = m_registry.get<NodeService>().current();
    const std::optional<models::NodeAccess> access = co_await requestNodeProfile(m_registry, node);
    const QString profile = access ? access->uri.value_or(QString()) : QString();
    if (profile.isEmpty()) {
        if (m_state == running) {
            addLine(QStringLiteral("線路連線: 失敗\n"));
            setGrade(NetworkCheck::nodeLink, 1);
            setState(failed);
        }
        co_return;
    }
    co_await _pingNode(profile, access->allowPing);
    if (m_grades.at(int(NetworkCheck::nodeLink)) <= 1)
        throw std::runtime_error("ping node error");

    if (m_state < 0)
        co_return;
    // (Each co_await stands alone: g++ 12 mis-evaluates one inside && or ||.)
    const bool connected = co_await connectThroughEngine(profile);
    if (!connected)
        co_return; // the engine has told the user why
    if (m_state >= 0)
        addLine(QStringLiteral("線路連線: 成功\n"));
    if (m_state >= 0)
        co_await _pingWD(profile);
    if (m_state >= 0)
        co_await _downloadWD();
}

QCoro::Task<bool> NetworkTest::connectThroughEngine(QString profile)
{
    auto &vpn = m_registry.get<VpnService>();
    const bool prepared = co_await vpn.prepare();
    if (!prepared || m_state < 0)
        co_return false;
    const bool connected = co_await vpn.connect(profile, proxy::ProxyMode::all);
    if (!connected || m_state < 0)
        co_return false;
    for (int poll = 0; poll < m_limits.connectPolls && !vpn.isConnected(); ++poll)
        co_await QCoro::sleepFor(m_limits.connectPoll);
    if (!vpn.isConnected())
        throw std::runtime_error("connect timeout");
    co_return true;
}

QCoro::Task<> NetworkTest::_pingNode(const QString &profile, bool allowPing)
{
    if (!allowPing) {
        setGrade(NetworkCheck::nodeLink, 3);
        co_return;
    }
    const std::optional<proxy::Profile> parsed = proxy::Profile::parse(profile);
    if (!parsed) {
        addLine(QStringLiteral("線路狀態: 解析錯誤"));
        gradeWhileRunning(NetworkCheck::nodeLink, 1);
        co_return;
    }
    const PingFigures figures = co_await _ping(parsed->server);
    addLine(pingLine(QStringLiteral("線路狀態"), figures));
    gradeWhileRunning(NetworkCheck::nodeLink, pingGrade(NetworkCheck::nodeLink, figures));
}

QCoro::Task<> NetworkTest::_pingWD(const QString &profile)
{
    const std::optional<proxy::Profile> parsed = proxy::Profile::parse(profile);
    bool portOk = false;
    const quint16 port = parsed ? parsed->port.toUShort(&portOk) : 0;
    if (!parsed || !portOk) {
        addLine(QStringLiteral("國際網路: 解析錯誤\n"));
        gradeWhileRunning(NetworkCheck::internationalNetwork, 1);
        co_return;
    }
    const PingFigures figures = co_await _pingTcp(parsed->server, port);
    addLine(pingLine(QStringLiteral("國際網路"), figures));
    gradeWhileRunning(NetworkCheck::internationalNetwork, pingGrade(NetworkCheck::internationalNetwork, figures));
}

QCoro::Task<> NetworkTest::_downloadWD()
{
    const DownloadFigures figures = co_await _download(m_targets.internationalUrl);
    if (m_state != running)
        co_return;
    addLine(downloadLine(QStringLiteral("國際網速"), figures));
    setGrade(NetworkCheck::internationalSpeed, speedGrade(NetworkCheck::internationalSpeed, figures.speed()));
}

QCoro::Task<> NetworkTest::_clearTest()
{
    auto &vpn = m_registry.get<VpnService>();
    if (!vpn.isStopped())
        co_await vpn.disconnect();
    m_cancelToken.reset();
    QFile::remove(temporaryFile());
}

QCoro::Task<PingFigures> NetworkTest::_ping(QString host)
{
    auto *facility = m_registry.find<IcmpPing>();
    qint64 sum = 0;
    int successes = 0;
    for (int attempt = 0; attempt < m_limits.attempts; ++attempt) {
        std::exception_ptr failure;
        std::optional<int> roundTrip;
        if (facility)
            roundTrip = co_await capture(facility->echo(host, m_limits.echoTimeout), failure);
        else
            failure = std::make_exception_ptr(IcmpPing::Error("no ICMP facility"));
        if (failure)
            qCWarning(lcApp).noquote() << "network_test _ping[" + host + "] error:" << http::describeFailure(failure);
        if (roundTrip) {
            sum += *roundTrip;
            ++successes;
        }
        if (m_state < 0)
            break;
    }
    co_return PingFigures::from(sum, successes, m_limits.attempts);
}

QCoro::Task<PingFigures> NetworkTest::_pingTcp(QString host, quint16 port)
{
    qint64 sum = 0;
    int successes = 0;
    for (int attempt = 0; attempt < m_limits.attempts; ++attempt) {
        const int latency = co_await Net::ping(host, port, m_limits.probeTimeout);
        if (latency > 0) {
            sum += latency;
            ++successes;
        }
        if (m_state < 0)
            break;
    }
    co_return PingFigures::from(sum, successes, m_limits.attempts);
}

QCoro::Task<DownloadFigures> NetworkTest::_download(QString url)
{
    auto adapter = std::make_shared<http::NetworkAdapter>();
    const auto &vpn = m_registry.get<VpnService>();
    // While connected the download goes through the app's own proxy, as the user's traffic does.
    if (vpn.isConnected() && vpn.httpPort() > 0)
        adapter->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(vpn.httpPort())));
    else
        adapter->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    http::Options options;
    options.connectTimeout = m_limits.downloadConnectTimeout;
    options.receiveTimeout = m_limits.downloadReceiveTimeout;
    http::Client client(options, adapter);
    if (!m_cancelToken || m_cancelToken->isCancelled())
        m_cancelToken = http::CancelToken::create();

    // Shared with the progress callback, which the transport may still hold after the
    // download has ended.
    struct Progress
    {
        QElapsedTimer stopwatch;
        qint64 received = 0;
        bool cut = false;
    };
    auto progress = std::make_shared<Progress>();
    progress->stopwatch.start();
    http::RequestOptions request;
    request.cancelToken = m_cancelToken;
    request.onReceiveProgress = [progress, token = m_cancelToken, cut = m_limits.downloadCut](qint64 done, qint64) {
        progress->received = done;
        if (!progress->cut && progress->stopwatch.elapsed() > cut.count()) {
            progress->cut = true;
            token->cancel();
        }
    };
    // The system's temporary folder may have been cleaned away under a long-running app.
    QDir().mkpath(QFileInfo(temporaryFile()).path());
    std::exception_ptr failure;
    co_await capture(client.download(url, temporaryFile(), std::move(request)), failure);
    if (failure)
        qCWarning(lcApp).noquote() << "network_test _download[" + url + "] error:" << http::describeFailure(failure);
    const DownloadFigures figures{progress->stopwatch.elapsed(), progress->received};
    client.close();
    QFile::remove(temporaryFile());
    co_return figures;
}

void NetworkTest::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void NetworkTest::setGrade(NetworkCheck check, int grade)
{
    m_grades[int(check)] = grade;
    emit gradesChanged();
}

void NetworkTest::gradeWhileRunning(NetworkCheck check, int grade)
{
    if (m_state == running)
        setGrade(check, grade);
}

void NetworkTest::addLine(const QString &line)
{
    m_report += line;
    emit reportChanged();
}

} // namespace ravo
