#pragma once
// Behind the user's plans (/personal/plans): the plans the user holds, as cards.
#include "controllers/common/load_operation.h"
#include "controllers/personal/user_plan_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class UserPlansController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/plans route")
    // The cards, in the service's order.
    Q_PROPERTY(ravo::UserPlanListModel *cards READ cards CONSTANT)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    explicit UserPlansController(Registry &registry, QObject *parent = nullptr);

    UserPlanListModel *cards() { return &m_cards; }
    LoadOperation *operation() const { return m_operation; }
    // The user service's plans fetched again (users.plans).
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);

signals:
    void loadChanged();

private:
    void takePlans();

    Registry &m_registry;
    UserPlanListModel m_cards;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
