#pragma once
// The diagnosis behind the diagnose screen (/diagnose), on the plain network (a live
// connection is dropped first): whether the Internet answers (a domestic portal over
// HTTPS), whether names resolve through the app's DNS-over-HTTPS resolver, and whether the
// service answers through the app's own transport. Each result is 0 not checked,
// -1 checking, 1 good, 2 degraded or 3 failed.
//
// Held by a shared pointer: a running diagnosis keeps itself alive after its screen is gone.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ravo {

class Registry;
namespace http {
class CancelToken;
}
namespace superio {
class DNS;
}

// A resolver without the China group (`china` false) or without the overseas one.
using DiagnosisResolverFactory = std::function<std::unique_ptr<superio::DNS>(bool china, bool overseas)>;

struct DiagnosisOptions
{
    QUrl portal; // empty: the build's portal
    DiagnosisResolverFactory resolver; // empty: the public resolvers of the build
    // Resets the app's API transport between the two service attempts; empty: RavoDio's.
    std::function<QCoro::Task<>()> resetTransport;
    std::chrono::milliseconds portalTimeout{5000};
    std::chrono::milliseconds pause{500};
};

class Diagnosis : public QObject, public std::enable_shared_from_this<Diagnosis>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by DiagnoseController")
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<int> results READ results NOTIFY resultsChanged)
public:
    enum State { cancelled = -2, cancelling = -1, idle = 0, running = 1, finished = 2 };
    Q_ENUM(State)
    enum Step { internet = 0, names = 1, service = 2 };

    // The reason the user's cancellation carries to the requests it stops.
    static inline const QString userCancel = QStringLiteral("UserCancel");

    using ResolverFactory = DiagnosisResolverFactory;
    using Options = DiagnosisOptions;

    static std::shared_ptr<Diagnosis> create(Registry &registry, Options options = {});
    ~Diagnosis() override;

    QCoro::Task<> diagnose();
    // Stops the running request at once; the state is "cancelled" a pause later.
    QCoro::Task<> cancel();

    int state() const { return m_state; }
    QList<int> results() const { return m_results; }

signals:
    void stateChanged();
    void resultsChanged();

private:
    Diagnosis(Registry &registry, Options options);

    // Each step: false when the diagnosis stops there.
    QCoro::Task<bool> checkInternet(int run);
    QCoro::Task<bool> checkNames(int run);
    QCoro::Task<bool> checkService(int run);
    QCoro::Task<std::optional<QString>> resolve(bool china, QString logPrefix);
    bool current(int run) const { return run == m_run && m_state == running; }
    std::shared_ptr<http::CancelToken> freshToken();
    void setState(int state);
    void setResult(Step step, int result);

    Registry &m_registry;
    Options m_options;
    int m_state = idle;
    QList<int> m_results{0, 0, 0};
    std::shared_ptr<http::CancelToken> m_cancelToken;
    // Each run's number; a cancelled run that wakes up after a new one began stops.
    int m_run = 0;
};

} // namespace ravo
