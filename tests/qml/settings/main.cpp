// The settings screens' tests: the app against the service emulator with the real proxy
// engine on the stand-ins (the connect harness), and the routing levers beside it.
#include "connect_harness.h"
#include "quick_test_setup.h"
#include "routing_harness.h"

#include "core/qml_registry.h"

#include <QtQuickTest>

#include <memory>

class Setup : public ravo::testing::HarnessSetup<ravo::testing::ConnectHarness>
{
    bool start(QQmlEngine &engine) override
    {
        if (!HarnessSetup::start(engine))
            return false;
        m_routing = std::make_unique<ravo::testing::RoutingHarness>(ravo::registryOf(&engine));
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Routing", m_routing.get());
        return true;
    }

    std::unique_ptr<ravo::testing::RoutingHarness> m_routing;
};

QUICK_TEST_MAIN_WITH_SETUP(settings, Setup)
