#pragma once
// The services the controllers hand to their pages, declared to QML with the controllers.
#include "services/service_config.h"
#include "services/user_service.h"

#include <QQmlEngine>

namespace ravo::qml {

struct UserServiceType
{
    Q_GADGET
    QML_FOREIGN(ravo::UserService)
    QML_NAMED_ELEMENT(UserService)
    QML_UNCREATABLE("a service of the app")
};

struct ServiceConfigType
{
    Q_GADGET
    QML_FOREIGN(ravo::ServiceConfig)
    QML_NAMED_ELEMENT(ServiceConfig)
    QML_UNCREATABLE("a service of the app")
};

} // namespace ravo::qml
