#pragma once
// Behind the personal centre (/personal, "帳戶信息"): the account panel, which follows the
// user's profile live, and the menu entries, some shown only in some states.
#include "controllers/common/load_operation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;
class UserService;

class PersonalController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /personal route")
    Q_PROPERTY(QString account READ account NOTIFY profileChanged)
    // The bound e-mail, or "未綁定電郵".
    Q_PROPERTY(QString emailText READ emailText NOTIFY profileChanged)
    Q_PROPERTY(int level READ level NOTIFY profileChanged)
    // Groups of entries, each entry {icon, title, link}.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY profileChanged)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    explicit PersonalController(Registry &registry, QObject *parent = nullptr);

    QString account() const;
    QString emailText() const;
    int level() const;
    QVariantList groups() const;
    LoadOperation *operation() const { return m_operation; }

    // The profile fetched again (users.info), every time the screen opens.
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);
    // The badge picture of a level ("qrc:/Ravo/assets/images/pro_dark.svg"), empty for a
    // level without one.
    Q_INVOKABLE static QString badgeImage(int level, bool dark);

signals:
    void profileChanged();
    void loadChanged();

private:
    Registry &m_registry;
    UserService &m_user;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
