// The accessibility tests' entry: the screen tests' app and harness, and the AT-SPI reader.
#include "../screens/harness.h"
#include "accessible_tree.h"
#include "quick_test_setup.h"

#include <QtQuickTest>

class Setup : public ravo::testing::QuickTestSetup
{
    bool start(QQmlEngine &engine) override
    {
        if (!m_harness.start(engine))
            return false;
        // QML gets these very objects, so they are members that live as long as the setup. This is
        // reached only when the harness has started.
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Harness", &m_harness);
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "AccessibleTree", &m_tree);
        m_harness.prepare(engine);
        return true;
    }
    // A further engine needs its own preparation, but type registrations hold for the whole
    // process and are not repeated.
    void join(QQmlEngine &engine) override { m_harness.prepare(engine); }

    ravo::testing::Harness m_harness;
    ravo::testing::AccessibleTree m_tree;
};

QUICK_TEST_MAIN_WITH_SETUP(access, Setup)
