#pragma once
// Behind the diagnose screen (/diagnose): the diagnosis, what the status and the button say
// and do, whether suggestions show and the stored support contacts they offer. Leaving the
// screen while it runs cancels it first.
#include "core/navigator.h"
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace ravo {

class Diagnosis;

class DiagnoseController : public QObject, public RegistryHooks, public BackInterceptor
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /diagnose route")
    Q_MOC_INCLUDE("controllers/diagnostics/diagnosis.h")
    Q_PROPERTY(ravo::Diagnosis *diagnosis READ diagnosis CONSTANT)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY stateChanged)
    // The suggestions block, once the service step has a result; with the contacts when it failed.
    Q_PROPERTY(bool suggestions READ suggestions NOTIFY resultsChanged)
    Q_PROPERTY(bool serviceFailed READ serviceFailed NOTIFY resultsChanged)
    Q_PROPERTY(QString officialUrl READ officialUrl CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString groupUrl READ groupUrl CONSTANT)
public:
    // `diagnosis` defaults to one on the build's portal, the public resolvers and the app's transport.
    explicit DiagnoseController(Registry &registry, std::shared_ptr<Diagnosis> diagnosis = {},
                                QObject *parent = nullptr);
    ~DiagnoseController() override;

    void onClose() override;
    bool interceptBack() override;

    Diagnosis *diagnosis() const { return m_diagnosis.get(); }
    QString stateText() const;
    QString buttonText() const;
    bool suggestions() const;
    bool serviceFailed() const;
    QString officialUrl() const { return m_officialUrl; }
    QString email() const { return m_email; }
    QString groupUrl() const { return m_groupUrl; }

    // The button: starts, cancels or starts again, as its label says.
    Q_INVOKABLE void press();
    // "複製診斷資訊": the results and the last lines of the log to the clipboard, for a ticket.
    Q_INVOKABLE void copyReport();
    static constexpr int reportLogLines = 200;

signals:
    void stateChanged();
    void resultsChanged();

private:
    bool isRunning() const;
    QCoro::Task<> cancelThenClose();

    Registry &m_registry;
    std::shared_ptr<Diagnosis> m_diagnosis;
    QString m_officialUrl;
    QString m_email;
    QString m_groupUrl;
};

} // namespace ravo
