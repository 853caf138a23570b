// RavoVPN: owns the application object and the window, installs the proxy helper when
// it is missing, registers the platform facilities and hands the window to App.
#include "host_app.h"
#include "single_instance.h"

#include "platform/facilities.h"
#include "util/log_file.h"
#include "util/logger.h"
#include "util/spawn.h"

#include <QApplication>
#include <QDir>
#include <QSysInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ravo::HostApp::configureApplication();
    // One copy per user: a later launch brings the running copy's window forward and ends
    // here, before anything of App (engine, settings) starts.
    ravo::SingleInstance instance(ravo::SingleInstance::userFolder());
    switch (instance.claim()) {
    case ravo::SingleInstance::Role::handedOver:
        return 0;
    case ravo::SingleInstance::Role::unanswered:
        return 1;
    case ravo::SingleInstance::Role::first:
        break;
    }
#ifdef Q_OS_MACOS
    const QString resources = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources"));
#else
    // The bundled resources lie beside the program, as in the app bundle's Resources folder.
    const QString resources = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
#endif
    // The log a user attaches to a ticket; it starts before App logs anything.
    auto log = std::make_unique<ravo::LogFile>(ravo::LogFile::defaultFolder());
    ravo::installLogFilter();
    ravo::setLogFile(log.get());
    qCInfo(lcApp).noquote() << "RavoVPN" << QCoreApplication::applicationVersion() << "on"
                            << QSysInfo::prettyProductName();
    ravo::HostApp host(resources);
    host.registry().put(std::move(log));
    QObject::connect(&instance, &ravo::SingleInstance::showRequested, &host.window(), &ravo::MainWindow::bringToFront);
    const bool atLogin = QCoreApplication::arguments().contains(ravo::LoginItem::startedAtLoginArgument);
    ravo::spawn(host.start(std::chrono::seconds(2), atLogin), QStringLiteral("host start"));
    return app.exec();
}
