// The settings screens' tests: the app against the service emulator with the real proxy
// engine on the stand-ins (the connect harness), and the routing levers beside it.
#include "connect_harness.h"
#include "routing_harness.h"

#include "core/qml_registry.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <memory>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        if (m_routing) {
            m_harness.attach(*engine);
            return;
        }
        if (!m_harness.start(*engine))
            qFatal("the app did not start");
        m_routing = std::make_unique<ravo::testing::RoutingHarness>(ravo::registryOf(engine));
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Harness", &m_harness);
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Routing", m_routing.get());
    }

private:
    ravo::testing::ConnectHarness m_harness;
    std::unique_ptr<ravo::testing::RoutingHarness> m_routing;
};

QUICK_TEST_MAIN_WITH_SETUP(settings, Setup)

#include "main.moc"
