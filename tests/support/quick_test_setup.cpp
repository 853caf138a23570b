/*
 * Prepares each test engine: the first starts the app, later ones join it, and a failed start
 * aborts the run.
 */
#include "quick_test_setup.h"

#include <QQmlEngine>
#include <QQuickStyle>

namespace ravo::testing {

void QuickTestSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Marks the start before attempting it.
    if (std::exchange(m_started, true)) {
        join(*engine);
        return;
    }
    if (!start(*engine))
        qFatal("the app did not start");
}

} // namespace ravo::testing
