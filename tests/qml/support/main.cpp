// The support screen tests' entry: one app per run for every test file.
#include "support_harness.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // Runs before the first engine exists, since the style has to be set before Controls are
    // loaded.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // Called for each test file's engine. The first starts the app and registers the process-wide
    // singleton; later ones join the running app.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        if (m_started) {
            m_harness.attach(*engine);
            return;
        }
        m_started = true;
        if (!m_harness.start(*engine))
            qFatal("the app did not start");
        qmlRegisterSingletonInstance("Ravo.Test", 1, 0, "Harness", &m_harness);
    }

private:
    ravo::testing::SupportHarness m_harness;
    bool m_started = false;
};

QUICK_TEST_MAIN_WITH_SETUP(support, Setup)

#include "main.moc"
