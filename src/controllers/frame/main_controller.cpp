#include "controllers/frame/main_controller.h"

#include "core/registry.h"
#include "services/platform_channel_service.h"
#include "services/quit_preparations.h"
#include "services/system_tray_service.h"
#include "services/vpn_service.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

MainController::MainController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    if (auto *channel = registry.find<PlatformChannelService>())
        channel->setCloseHandler([this] { return tryClose(); });
}

MainController::~MainController()
{
    if (auto *channel = m_registry.find<PlatformChannelService>())
        channel->setCloseHandler({});
}

QCoro::Task<> MainController::tryClose()
{
    // Work with connections of its own (a network test) ends before anything is decided.
    if (auto *preparations = m_registry.find<QuitPreparations>()) {
        const QPointer<MainController> self(this);
        co_await preparations->run();
        if (!self)
            co_return;
    }
    auto &channel = m_registry.get<PlatformChannelService>();
    const auto *vpn = m_registry.find<VpnService>();
    if (!vpn || vpn->isStopped()) {
        co_await channel.terminate();
        co_return;
    }
    // A second quit while the question is open changes nothing.
    if (m_asking)
        co_return;
    co_await confirmAndClose();
}

QCoro::Task<> MainController::confirmAndClose()
{
    QPointer<MainController> self(this);
    Registry &registry = m_registry;
    m_asking = true;
    if (auto *tray = registry.find<SystemTrayService>())
        co_await tray->showApp();
    AppAlertDialog::Options options;
    options.title = closeTitle;
    options.okLabel = closeConfirm;
    const std::optional<bool> answer = co_await AppAlertDialog::show(closeText, std::move(options));
    if (self)
        self->m_asking = false;
    auto &channel = registry.get<PlatformChannelService>();
    if (answer == true) {
        co_await registry.get<VpnService>().disconnect();
        co_await channel.terminate();
    } else if (answer == false) {
        spawn(channel.noterminate(), QStringLiteral("keep running"));
    }
    // Dismissed by a tap outside: neither answer goes to the host.
}

} // namespace ravo
