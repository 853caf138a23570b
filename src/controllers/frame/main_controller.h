#pragma once
// Behind quitting while the home frame lives: a quit that would drop a live connection
// asks first ("結束應用程式"), and disconnects before the app ends. Installed as the
// platform channel's close handler for as long as the controller exists.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

class Registry;

class MainController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /home route")
public:
    static inline const QString closeTitle = QStringLiteral("結束應用程式");
    static inline const QString closeText = QStringLiteral("結束應用程式後VPN連線將斷開");
    static inline const QString closeConfirm = QStringLiteral("結束");

    explicit MainController(Registry &registry, QObject *parent = nullptr);
    ~MainController() override;

    // The host asked to quit: a running network test is cancelled first; then terminate at
    // once when disconnected, otherwise ask.
    QCoro::Task<> tryClose();

private:
    QCoro::Task<> confirmAndClose();

    Registry &m_registry;
    bool m_asking = false;
};

} // namespace ravo
