// The screen tests' entry: one app per run, shared by every test file's engine.
#include "harness.h"
#include "quick_test_setup.h"

#include <QtQuickTest>

class Setup : public ravo::testing::QuickTestSetup
{
    bool start(QQmlEngine &engine) override
    {
        if (!m_harness.start(engine))
            return false;
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Harness", &m_harness);
        m_harness.prepare(engine);
        return true;
    }
    void join(QQmlEngine &engine) override { m_harness.prepare(engine); }

    ravo::testing::Harness m_harness;
};

QUICK_TEST_MAIN_WITH_SETUP(screens, Setup)
