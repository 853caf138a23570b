#pragma once
// App's entry: the host calls it with its window, the registry holding the platform
// facilities it registered, and the channel messenger.
#include "util/app_api.h"
#include <QCoro/QCoroTask>

#include <chrono>

class QQmlEngine;
class QQuickView;

namespace ravo {

class ChannelMessenger;
class Registry;

struct AppContext
{
    QQuickView &view;
    Registry &registry;
    ChannelMessenger &messenger;
    std::chrono::milliseconds startupDelay = std::chrono::seconds(2);
};

// Starts the services, then shows the first screen. A failure propagates: no screen.
RAVO_APP_API QCoro::Task<> appMain(AppContext context);

// Everything before the root screen is loaded: the services, the API client, the objects
// the screens reach from QML (in `engine`) and the start-up route. appMain, and the
// screen tests, which load the root themselves (the services' early messages, such as the
// tray's failure, are shown by appMain once its first frame is drawn).
QCoro::Task<> startApp(Registry &registry, ChannelMessenger &messenger, QQmlEngine &engine,
                       std::chrono::milliseconds startupDelay);

// The long-lived services, in their start-up order.
QCoro::Task<> initServices(Registry &registry, ChannelMessenger &messenger);

} // namespace ravo
