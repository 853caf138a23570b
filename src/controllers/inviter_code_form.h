#pragma once
// Behind the inviter-code screen (a new account on its way from the welcome screen, or the
// personal centre): checks the code, binds it once, and on the welcome road goes on to /home.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;
class UserService;

class InviterCodeForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the inviter-code routes")
    // The code bound to the account, followed live; the form is closed once there is one.
    Q_PROPERTY(QString boundCode READ boundCode NOTIFY boundCodeChanged)
    // Opened under /welcome/inviter_code (skip and the way on to /home); set by the route.
    Q_PROPERTY(bool welcome READ welcome NOTIFY welcomeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit InviterCodeForm(Registry &registry, QObject *parent = nullptr);

    // Empty when the code may be sent, else the text shown under the input.
    Q_INVOKABLE static QString validate(const QString &code);

    QString boundCode() const;
    bool welcome() const { return m_welcome; }
    void setWelcome(bool welcome);
    bool busy() const { return m_busy; }

    // users.bind_inviter in the loading dialog; the refusal text, or empty when bound (or
    // when the failure was already shown).
    QCoro::Task<QString> bind(QString code);
    // For the screen: shows the outcome itself.
    Q_INVOKABLE void submit(const QString &code);
    // To /home, leaving nothing behind.
    Q_INVOKABLE void skip();

signals:
    void boundCodeChanged();
    void welcomeChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    Registry &m_registry;
    QPointer<UserService> m_user;
    bool m_welcome = false;
    bool m_busy = false;
};

} // namespace ravo
