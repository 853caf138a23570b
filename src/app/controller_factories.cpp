/*
 * Tells the navigator, by name, how to build the welcome, home and connect controllers, and ties
 * the home controller to the update check and the application's state. The factories run after
 * this function has returned, so the registry they refer to has to outlive their use.
 */
#include "app/controller_factories.h"

#include "app/update_checks.h"

#include "controllers/connect_controller.h"
#include "controllers/home_controller.h"
#include "controllers/welcome_controller.h"
#include "core/navigator.h"
#include "core/registry.h"

#include <QGuiApplication>

namespace ravo {

void registerControllerFactories(Registry &registry, Navigator &navigator)
{
    navigator.registerFactory(QStringLiteral("WelcomeController"), [&registry](const RouteEntry &) {
        return std::make_unique<WelcomeController>(registry);
    });
    navigator.registerFactory(QStringLiteral("HomeController"), [&registry](const RouteEntry &) {
        auto home = std::make_unique<HomeController>(registry);
        installHomeUpdateCheck(registry, *home);
        // The plan watch sleeps while the app is in the background.
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, home.get(),
                         [home = home.get()](Qt::ApplicationState state) {
                             // The controller is also the connection's context object, so
                             // destroying it ends the connection before the raw pointer can
                             // dangle. ApplicationInactive, visible but without focus, matches
                             // neither branch and leaves the watch as it is.
                             if (state == Qt::ApplicationActive)
                                 home->resumed();
                             else if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
                                 home->paused();
                         });
        return home;
    });
    navigator.registerFactory(QStringLiteral("ConnectController"), [&registry](const RouteEntry &) {
        return std::make_unique<ConnectController>(registry);
    });
}

} // namespace ravo
