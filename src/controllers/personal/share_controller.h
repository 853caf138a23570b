#pragma once
// Behind the share-and-invite screen (/share, "分享好友"): the user's invitation link, the
// message shared with it, the programme's rules and the user's figures.
#include "controllers/common/load_operation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class ShareController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /share route")
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString rules READ rules NOTIFY changed)
    Q_PROPERTY(int inviteUsers READ inviteUsers NOTIFY changed)
    Q_PROPERTY(int rewards READ rewards NOTIFY changed)
    Q_PROPERTY(ravo::LoadOperation *operation READ operation NOTIFY loadChanged)
public:
    explicit ShareController(Registry &registry, QObject *parent = nullptr);

    QString inviteCode() const;
    QString url() const { return m_url; }
    QString message() const { return m_message; }
    QString rules() const { return m_rules; }
    int inviteUsers() const { return m_inviteUsers; }
    int rewards() const { return m_rewards; }
    LoadOperation *operation() const { return m_operation; }

    // share.info for the user's own invitation code.
    QCoro::Task<bool> load(bool forceRefresh);
    Q_INVOKABLE ravo::LoadOperation *startLoad(bool forceRefresh);
    // "分享": hands the message to the platform's share facility.
    Q_INVOKABLE void share(const QRectF &anchor);

signals:
    void changed();
    void loadChanged();

private:
    Registry &m_registry;
    QString m_url;
    QString m_message;
    QString m_rules;
    int m_inviteUsers = 0;
    int m_rewards = 0;
    QPointer<LoadOperation> m_operation;
};

} // namespace ravo
