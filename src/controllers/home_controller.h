#pragma once
// Behind the home frame: the slide-out menu, the service configuration and support
// addresses, the profile and plans at each start, and a plan watch every minute that
// ends a connection the plans no longer allow. Created by /home and kept until sign-out.
#include "core/registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ravo {

class ConnectScreen;
class SettingService;
class UserService;

class HomeController : public QObject, public RegistryHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /home route")
    Q_MOC_INCLUDE("controllers/connect_screen.h")
    Q_MOC_INCLUDE("services/user_service.h")
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
    Q_PROPERTY(QString officialUrl READ officialUrl NOTIFY configChanged)
    Q_PROPERTY(bool websiteEnabled READ websiteEnabled NOTIFY configChanged)
    Q_PROPERTY(QStringList netTestUrls READ netTestUrls NOTIFY configChanged)
    Q_PROPERTY(QVariantList planCompare READ planCompareList NOTIFY planCompareChanged)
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
    // Takes the connect screen's state; it follows the service's website flag and opens the menu.
    void setConnectScreen(std::unique_ptr<ConnectScreen> screen);
    ConnectScreen *connectScreen() const { return m_connectScreen.get(); }
    UserService *user() const;

    bool drawerOpen() const { return m_drawerOpen; }
    void setDrawerOpen(bool open);
    Q_INVOKABLE void toggleDrawer() { setDrawerOpen(!m_drawerOpen); }

    QString officialUrl() const { return m_officialUrl; }
    bool websiteEnabled() const { return m_websiteEnabled; }
    QStringList netTestUrls() const { return m_netTestUrls; }
    const QList<QStringList> &planCompare() const { return m_planCompare; }

    // Configuration, support, profile and plans, update check, coupons, plan table.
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
    void configChanged();
    void planCompareChanged();

private:
    QCoro::Task<> loadConfig();
    QCoro::Task<> applyConfig();
    QCoro::Task<> loadSupport();
    void startPlanWatch();
    QVariantList planCompareList() const;
    void setPlanCompare(QList<QStringList> rows);

    Registry &m_registry;
    bool m_drawerOpen = false;
    QString m_officialUrl;
    bool m_websiteEnabled = false;
    QStringList m_netTestUrls;
    QList<QStringList> m_planCompare;
    QTimer m_plansTimer;
    VersionCheck m_versionCheck;
    std::unique_ptr<ConnectScreen> m_connectScreen;
};

} // namespace ravo
