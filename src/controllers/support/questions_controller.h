#pragma once
// Behind the FAQ ("常見問題"): the questions and answers of the service, and which one is
// open (at most one; the first when the page opens). Bound to /support/qa.
#include "models/help_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class LoadOperation;
class Registry;

class QuestionsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /support/qa route")
    Q_MOC_INCLUDE("controllers/common/load_operation.h")
    // [{header, answer}] in the service's order; the header is numbered "1、…".
    Q_PROPERTY(QVariantList questions READ questionList NOTIFY questionsChanged)
    // The open panel; -1 when all are closed.
    Q_PROPERTY(int openIndex READ openIndex NOTIFY openIndexChanged)
public:
    explicit QuestionsController(Registry &registry, QObject *parent = nullptr);

    const QList<models::HelpInfo> &questions() const { return m_questions; }
    int openIndex() const { return m_openIndex; }
    // "<i + 1>、<question>"
    static QString header(int index, const models::HelpInfo &help);

    // system.helps. True; failures pass on.
    QCoro::Task<bool> load();
    Q_INVOKABLE ravo::LoadOperation *startLoad();
    // A tap on a header: opens that panel (closing the open one), or closes it when open.
    Q_INVOKABLE void toggle(int index);

signals:
    void questionsChanged();
    void openIndexChanged();

private:
    void publish(QList<models::HelpInfo> questions);
    QVariantList questionList() const;

    Registry &m_registry;
    QList<models::HelpInfo> m_questions;
    int m_openIndex = 0;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
