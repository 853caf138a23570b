#pragma once
// Behind the welcome screen: when the guide's buttons show, and the one-tap registration
// ("立即體驗") that binds a new or re-found account to this device.
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

namespace ravo {

class WelcomeController : public QObject, public RegistryHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /welcome route")
    Q_PROPERTY(bool showButtons READ showButtons WRITE setShowButtons NOTIFY showButtonsChanged)
public:
    explicit WelcomeController(Registry &registry, QObject *parent = nullptr);

    // A returning user (a stored user name) goes straight to the sign-in screen.
    void onInit() override;

    bool showButtons() const { return m_showButtons; }
    void setShowButtons(bool show);
    bool isNew() const { return m_isNew; }

    // Registers inside the loading dialog, then enters /home, or the inviter-code screen
    // for a new account that nobody invited.
    QCoro::Task<> registerAccount();
    // For the screen: start without waiting (the route may close meanwhile).
    Q_INVOKABLE void startRegistration();

signals:
    void showButtonsChanged();

private:
    Registry &m_registry;
    bool m_showButtons = false;
    bool m_isNew = false;
};

} // namespace ravo
