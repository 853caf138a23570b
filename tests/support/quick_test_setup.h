#pragma once
// The set-up object of the Qt Quick test programs (QUICK_TEST_MAIN_WITH_SETUP): the Material
// style, the app's modules on the import path, and one app per run that every test file's
// engine joins.
#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;

namespace ravo::testing {

class QuickTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);

protected:
    // The first test file's engine: starts the app; false ends the run.
    virtual bool start(QQmlEngine &engine) = 0;
    // Every later test file's engine.
    virtual void join(QQmlEngine &engine) = 0;

private:
    bool m_started = false;
};

// The usual case: one harness, the singleton "Harness" of Ravo.Test, that starts the app
// (start) and hands it to each later engine (attach).
template<class Harness>
class HarnessSetup : public QuickTestSetup
{
protected:
    bool start(QQmlEngine &engine) override
    {
        if (!m_harness.start(engine))
            return false;
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Harness", &m_harness);
        return true;
    }
    void join(QQmlEngine &engine) override { m_harness.attach(engine); }

    Harness m_harness;
};

} // namespace ravo::testing
