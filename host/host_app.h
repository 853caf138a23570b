#pragma once
// The RavoVPN program apart from main: the window, the host side of the platform channel,
// the quit handshake and the start-up (helper, plug-ins, App in the window). The program and
// the end-to-end test run the same object.
#include "host_controller.h"
#include "main_window.h"

#include "core/registry.h"
#include "platform/method_channel.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <chrono>

namespace ravo {

class HostApp
{
public:
    // Names, locale and control style every window of the program uses; call once the
    // application object exists.
    static void configureApplication();

    // `resources` is the bundled resource folder (install_helper.sh, the local client, ...).
    explicit HostApp(QString resources);

    // Installs the helper when missing, registers the plug-ins, shows the window and hands it
    // to App. A failure of App's start quits the application with status 1. Started at login
    // (`atLogin`), the window stays hidden where the tray icon can bring it back.
    QCoro::Task<> start(std::chrono::milliseconds startupDelay = std::chrono::seconds(2), bool atLogin = false);

    MainWindow &window() { return m_window; }
    Registry &registry() { return m_registry; }
    const QString &resources() const { return m_resources; }

private:
    void logFirstFrame();

    QElapsedTimer m_launched;
    QString m_resources;
    // Declared in the order they are needed: the window's QML goes before the registry that
    // holds the objects it reads.
    ChannelMessenger m_messenger;
    Registry m_registry;
    MainWindow m_window;
    HostController m_controller;
    QuitInterceptor m_interceptor;
};

} // namespace ravo
