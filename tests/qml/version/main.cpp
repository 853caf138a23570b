// The version dialog tests' entry: the screens' singletons as the app registers them (no
// service needed: the test drives the progress model itself).
#include "core/route_names.h"
#include "services/links.h"
#include "app/ravo_app.h"
#include "app/routes.h"
#include "app/screens.h"
#include "core/navigator.h"
#include "core/qml_registry.h"
#include "core/preferences.h"
#include "core/registry.h"
#include "platform/facilities.h"
#include "services/setting_service.h"
#include "services/update_progress.h"
#include "services/version.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

namespace {

// Drives the app's download dialog from QML tests without a service. Setup fills one registry with
// the navigator and screens for the first QML engine and attaches that registry to later ones. The
// tests reach VersionLab as a singleton: it opens a dialog through the current DialogHost, moves
// the UpdateProgress behind it along and counts the button presses. The launcher and clipboard in
// the registry do nothing, so the desktop stays untouched.
class NoLauncher : public ravo::UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl) override { co_return false; }
    QCoro::Task<bool> launch(QUrl) override { co_return false; }
};

class NoClipboard : public ravo::Clipboard
{
public:
    void setText(const QString &) override {}
    QString text() const override { return {}; }
};

} // namespace

// Opens download dialogs as the update checker does and moves them along.
class VersionLab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int presses READ presses NOTIFY pressed)
public:
    // A running download's dialog; its button counts and closes it, as the checker's does.
    Q_INVOKABLE QObject *openProgress()
    {
        // The parent keeps the model alive after its dialog closes and keeps the QML engine from
        // taking ownership of the returned object.
        auto *progress = new ravo::UpdateProgress(this);
        progress->setOnButton([this, progress] {
            ++m_presses;
            emit pressed();
            ravo::DialogHost::current()->closeDialog(progress, {});
        });
        // Not awaited: the dialog stays until its button closes it.
        auto untilClosed = [](QCoro::Task<QVariant> closed) -> QCoro::Task<> { co_await std::move(closed); };
        ravo::spawn(untilClosed(ravo::DialogHost::current()->openDialog(std::nullopt, ravo::Version::progressScreen,
                                                                        progress, false)));
        return progress;
    }
    Q_INVOKABLE void receive(QObject *progress, double received, double total)
    {
        // QML numbers arrive as doubles and lose their fraction here: 1536.7 received becomes 1536
        // bytes. The object has to be one that openProgress() returned.
        qobject_cast<ravo::UpdateProgress *>(progress)->setReceived(qint64(received), qint64(total));
    }
    Q_INVOKABLE void finish(QObject *progress, const QString &stage)
    {
        using Stage = ravo::UpdateProgress::Stage;
        // A stage other than "completed" or "failed" counts as cancelled, a misspelt one included.
        qobject_cast<ravo::UpdateProgress *>(progress)->finish(stage == u"completed" ? Stage::Completed
                                                                : stage == u"failed"  ? Stage::Failed
                                                                                      : Stage::Cancelled);
    }
    int presses() const { return m_presses; }

signals:
    void pressed();

private:
    int m_presses = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // The style has to be chosen before QML loads the first control; it cannot change afterwards.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        using namespace ravo;
        engine->addImportPath(QStringLiteral("qrc:/"));
        // A non-null navigator marks the app as built, so a later engine only gets the existing
        // registry.
        if (m_navigator) {
            attachRegistry(*engine, m_registry);
            return;
        }
        auto &settings = *m_registry.put(std::make_unique<SettingService>(std::make_unique<MemoryPreferences>()));
        m_registry.putAs<Clipboard>(std::make_unique<NoClipboard>());
        auto *launcher = m_registry.putAs<UrlLauncher>(std::make_unique<NoLauncher>());
        // The navigator takes the registry by reference, and the links and screens below need the
        // navigator, so this order matters.
        m_navigator = m_registry.put(std::make_unique<Navigator>(m_registry, routeTable(), routes::startup));
        auto *links = m_registry.put(std::make_unique<Links>(*m_navigator, *launcher));
        auto *app = m_registry.put(std::make_unique<RavoApp>(settings));
        setUpScreens(m_registry, *engine, *m_navigator, *app, *links);
        qmlRegisterSingletonInstance("Ravo.VersionTest", 1, 0, "VersionLab", &m_lab);
        // Leaves the startup route, so the tests begin on /about.
        m_navigator->replaceAll(QStringLiteral("/about"));
    }

private:
    ravo::Registry m_registry;
    ravo::Navigator *m_navigator = nullptr;
    VersionLab m_lab;
};

QUICK_TEST_MAIN_WITH_SETUP(version, Setup)

#include "main.moc"
