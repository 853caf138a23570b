// RavoVPN: owns the application object and the window, installs the proxy helper when
// it is missing, registers the platform facilities and hands the window to App.
#include "host_app.h"
#include "single_instance.h"

#include "util/spawn.h"

#include <QApplication>
#include <QDir>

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
    // The bundled resources lie beside the program, as in the app bundle's Resources folder.
    ravo::HostApp host(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources")));
    QObject::connect(&instance, &ravo::SingleInstance::showRequested, &host.window(), &ravo::MainWindow::bringToFront);
    ravo::spawn(host.start(), QStringLiteral("host start"));
    return app.exec();
}
