#pragma once
// One run of the network test at a time: the user's own line (ICMP echo and a download from
// a domestic target), the current node (its profile and an echo to its server), a connection
// through the engine in global mode, a probe of the node's port and a download from an
// international target through the app's own proxy; every check graded, one report line per
// step, and the connection always taken down at the end.
//
// Held by a shared pointer: a running test keeps itself alive, so it still cleans up after
// the screen that started it is gone.
#include "controllers/diagnostics/network_figures.h"
#include "controllers/diagnostics/network_targets.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ravo {

class Registry;
namespace http {
class CancelToken;
template<typename T>
class Deferred;
} // namespace http

// The test's counts and time limits (shorter in tests).
struct NetworkTestLimits
{
    int attempts = 10;
    std::chrono::milliseconds echoTimeout{1000};
    std::chrono::milliseconds probeTimeout{1000};
    std::chrono::milliseconds downloadConnectTimeout{4000};
    std::chrono::milliseconds downloadReceiveTimeout{8000};
    // A download still running after this long is cut short.
    std::chrono::milliseconds downloadCut{8000};
    std::chrono::milliseconds connectPoll{100};
    int connectPolls = 60;
    std::chrono::milliseconds cancelDelay{300};
};

class NetworkTest : public QObject, public std::enable_shared_from_this<NetworkTest>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by NetworkTestController")
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<int> grades READ grades NOTIFY gradesChanged)
    Q_PROPERTY(QString report READ report NOTIFY reportChanged)
public:
    enum State { failed = -3, cancelled = -2, cancelling = -1, idle = 0, running = 1, finished = 2 };
    Q_ENUM(State)

    using Targets = NetworkTargets;

    using Limits = NetworkTestLimits;

    static std::shared_ptr<NetworkTest> create(Registry &registry, Targets targets, Limits limits = {});
    ~NetworkTest() override;

    // Runs the whole test; first asks to drop a live connection (and stops if refused).
    QCoro::Task<> startTest();
    // Only while running: stops the test, the download in flight at once, and completes
    // once the run has cleaned up.
    QCoro::Task<> cancelTest();

    int state() const { return m_state; }
    bool isRunning() const { return m_state == running; }
    QList<int> grades() const { return m_grades; }
    QString report() const { return m_report; }
    const Targets &targets() const { return m_targets; }
    // Where downloads go; removed after each one.
    QString temporaryFile() const;

signals:
    void stateChanged();
    void gradesChanged();
    void reportChanged();

private:
    NetworkTest(Registry &registry, Targets targets, Limits limits);

    QCoro::Task<> run();
    QCoro::Task<> _pingCN();
    QCoro::Task<> _downloadCN();
    // The node's profile, ping, connection, probe and international download. Throws for
    // a failed node ping or a connection that never comes up.
    QCoro::Task<> nodeSteps();
    QCoro::Task<bool> connectThroughEngine(QString profile);
    QCoro::Task<> _pingNode(const QString &profile, bool allowPing);
    QCoro::Task<> _pingWD(const QString &profile);
    QCoro::Task<> _downloadWD();
    QCoro::Task<> _clearTest();

    QCoro::Task<PingFigures> _ping(QString host);
    QCoro::Task<PingFigures> _pingTcp(QString host, quint16 port);
    QCoro::Task<DownloadFigures> _download(QString url);

    void setState(int state);
    void setGrade(NetworkCheck check, int grade);
    void gradeWhileRunning(NetworkCheck check, int grade);
    void addLine(const QString &line);

    Registry &m_registry;
    Targets m_targets;
    Limits m_limits;
    int m_state = idle;
    QList<int> m_grades{0, 0, 0, 0, 0};
    QString m_report;
    std::shared_ptr<http::CancelToken> m_cancelToken;
    std::unique_ptr<http::Deferred<bool>> m_completion;
};

} // namespace ravo
