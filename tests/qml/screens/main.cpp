// The screen tests' entry: one app per run, shared by every test file's engine.
#include "harness.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        if (!m_started) {
            m_started = true;
            if (!m_harness.start(*engine))
                qFatal("the app did not start");
            qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Harness", &m_harness);
        }
        m_harness.prepare(*engine);
    }

private:
    ravo::testing::Harness m_harness;
    bool m_started = false;
};

QUICK_TEST_MAIN_WITH_SETUP(screens, Setup)

#include "main.moc"
