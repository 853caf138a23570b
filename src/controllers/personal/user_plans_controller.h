#pragma once
// Behind the user's plans (/personal/plans): the plans the user holds, as cards.
#include "controllers/common/load_operation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class UserPlansController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal/plans route")
    // Cards (UserPlanFace) in the service's order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    explicit UserPlansController(Registry &registry, QObject *parent = nullptr);

    QVariantList cards() const;
    LoadOperation *operation() const { return m_operation; }
    // The user service's plans fetched again (users.plans).
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);

signals:
    void cardsChanged();
    void loadChanged();

private:
    Registry &m_registry;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
