#pragma once
// Behind the support screen ("支援服務"): the support contacts from the service, or the
// ones stored at the last visit when the service cannot be reached, and the screen's
// entries with their conditions. Bound to /support.
#include "models/support_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class LoadOperation;
class Registry;

class SupportController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /support route")
    Q_MOC_INCLUDE("controllers/common/load_operation.h")
    Q_PROPERTY(QString officialUrl READ officialUrl NOTIFY contactsChanged)
    Q_PROPERTY(QString groupUrl READ groupUrl NOTIFY contactsChanged)
    Q_PROPERTY(QString email READ email NOTIFY contactsChanged)
    Q_PROPERTY(bool onlineEnabled READ onlineEnabled NOTIFY contactsChanged)
    // The rows shown, in order: [{name, icon, title, subtitle, url, copy}]. `url` is what the
    // row opens; an address from the service that may not be opened is in `copy` instead.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
public:
    explicit SupportController(Registry &registry, QObject *parent = nullptr);

    const models::SupportInfo &contacts() const { return m_contacts; }
    QString officialUrl() const { return m_contacts.officialUrl; }
    QString groupUrl() const { return m_contacts.groupUrl; }
    QString email() const { return m_contacts.email; }
    bool onlineEnabled() const { return m_contacts.onlineEnabled; }
    QVariantList entries() const;
    // "網路檢測" is offered: all three network-test addresses are known and the plan is paid.
    bool offersNetworkTest() const;

    // system.support, or the stored contacts when it fails; what is shown is stored back.
    // Fails only when the stored contacts cannot be read either. True.
    QCoro::Task<bool> load();
    Q_INVOKABLE ravo::LoadOperation *startLoad();

signals:
    void contactsChanged();
    void entriesChanged();

private:
    void publish(models::SupportInfo contacts);
    void followEntryConditions();

    Registry &m_registry;
    models::SupportInfo m_contacts;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
