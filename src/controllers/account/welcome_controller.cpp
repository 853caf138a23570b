/*
 * Moves a known user on to the login route and carries out the one-tap registration. onInit defers
 * its check by one event loop turn, while startRegistration spawns registerAccount, which runs the
 * sign-in under the loading dialog and then picks the next route. That coroutine can outlive the
 * controller, so after its wait it works through the registry reference and a guarded pointer.
 */
#include "controllers/account/welcome_controller.h"

#include "core/navigator.h"
#include "core/route_names.h"
#include "models/session.h"
#include "rpc/user.h"
#include "services/guards.h"
#include "services/loading_dialog.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>
#include <QTimer>

namespace ravo {

WelcomeController::WelcomeController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

void WelcomeController::onInit()
{
    // The route is pushed after its controllers are made: look once it is on the stack.
    QTimer::singleShot(0, this, [this] {
        const auto *user = m_registry.find<UserService>();
        if (!user || user->username().isEmpty())
            return;
        setShowButtons(true);
        if (auto *navigator = m_registry.find<Navigator>())
            navigator->go(routes::login);
    });
}

void WelcomeController::setShowButtons(bool show)
{
    if (show == m_showButtons)
        return;
    m_showButtons = show;
    emit showButtonsChanged();
}

QCoro::Task<> WelcomeController::registerAccount()
{
    // Taken before the first wait, since the controller may be destroyed while the dialog is up.
    // The registry reference and isNew live in the coroutine frame, so they stay usable without
    // it.
    QPointer<WelcomeController> self(this);
    Registry &registry = m_registry;
    bool isNew = false;
    SignIn signIn(registry);
    auto obtain = [&isNew, &registry]() -> QCoro::Task<models::Session> {
        models::Session session = co_await rpc::UserProxy(superio::dioOf(registry)).registerAccount();
        isNew = session.isNew > 0;
        co_return session;
    };
    const auto outcome = co_await LoadingDialog::show(signIn.run(obtain), LoadingDialog::defaultText);
    if (!outcome)
        co_return; // the dialog has shown the failure
    // Two optionals are nested here: the outer one is empty on failure, an inner text is a message
    // that ends the registration, and an empty inner one lets it go on.
    if (*outcome) {
        Messenger::show(**outcome);
        co_return;
    }
    if (self)
        self->m_isNew = isNew;
    if (isNew && registry.get<UserService>().inviterCode().isEmpty()) {
        cleanController(registry);
        registry.get<Navigator>().replaceAll(routes::welcomeInviterCode);
        co_return;
    }
    signIn.enterHome();
}

void WelcomeController::startRegistration()
{
    spawn(registerAccount(), QStringLiteral("register"));
}

} // namespace ravo
