#pragma once
// Behind the home frame: the slide-out menu, the service configuration, the profile and
// plans at each start, and a plan watch every minute that ends a connection the plans no
// longer allow. Created by /home and kept until sign-out.
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ravo {

class ConnectScreen;
class ServiceConfig;
class UserService;

class HomeController : public QObject, public RegistryHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /home route")
    Q_MOC_INCLUDE("controllers/connect/connect_screen.h")
    Q_MOC_INCLUDE("services/service_config.h")
    Q_MOC_INCLUDE("services/user_service.h")
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
    // The official site's address for the menu.
    Q_PROPERTY(ravo::ServiceConfig *config READ config CONSTANT)
    // The main tab's state, handed to the connect page.
    Q_PROPERTY(ravo::ConnectScreen *connectScreen READ connectScreen CONSTANT)
    // Who is signed in, for the menu.
    Q_PROPERTY(ravo::UserService *user READ user CONSTANT)
public:
    // The quiet update check of each load; completes when its dialog, if any, closed.
    using VersionCheck = std::function<QCoro::Task<>()>;

    explicit HomeController(Registry &registry, std::chrono::milliseconds planInterval = std::chrono::seconds(60),
                            QObject *parent = nullptr);
    ~HomeController() override;

    void onInit() override;
    void onClose() override;

    void setVersionCheck(VersionCheck check) { m_versionCheck = std::move(check); }
    // Takes the connect screen's state; it opens the menu.
    void setConnectScreen(std::unique_ptr<ConnectScreen> screen);
    ConnectScreen *connectScreen() const { return m_connectScreen.get(); }
    UserService *user() const;
    ServiceConfig *config() const { return &m_config; }

    bool drawerOpen() const { return m_drawerOpen; }
    void setDrawerOpen(bool open);
    Q_INVOKABLE void toggleDrawer() { setDrawerOpen(!m_drawerOpen); }

    // Configuration and support, profile and plans, update check, coupons, plan table.
    QCoro::Task<> load();
    // Refreshes the plans without showing errors; a live connection the plans no longer
    // allow is ended.
    QCoro::Task<> updatePlans();
    bool planWatchActive() const { return m_plansTimer.isActive(); }

    // The application went to the background / came back.
    void paused();
    void resumed();

    // The menu's sign-out ("登出"): tells the service, then signs out here.
    Q_INVOKABLE void logout();

signals:
    void drawerOpenChanged();

private:
    void startPlanWatch();

    Registry &m_registry;
    ServiceConfig &m_config;
    bool m_drawerOpen = false;
    QTimer m_plansTimer;
    VersionCheck m_versionCheck;
    std::unique_ptr<ConnectScreen> m_connectScreen;
};

} // namespace ravo
