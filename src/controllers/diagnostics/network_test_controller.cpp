#include "controllers/diagnostics/network_test_controller.h"

#include "controllers/diagnostics/network_test.h"
#include "core/route_names.h"
#include "services/node_service.h"
#include "services/quit_preparations.h"
#include "services/service_config.h"
#include "util/spawn.h"
#include <QPointer>

namespace ravo {

namespace {

NetworkTest::Targets targetsOf(const Registry &registry)
{
    const auto *config = registry.find<ServiceConfig>();
    return NetworkTest::Targets::choose(config ? config->netTestUrls() : QStringList());
}

} // namespace

NetworkTestController::NetworkTestController(Registry &registry, std::shared_ptr<NetworkTest> test, QObject *parent)
    : QObject(parent), m_registry(registry),
      m_test(test ? std::move(test) : NetworkTest::create(registry, targetsOf(registry)))
{
    connect(m_test.get(), &NetworkTest::stateChanged, this, [this] {
        emit stateChanged();
        emit buttonChanged();
    });
    // Quitting cancels a running test (and so its connection) first.
    if (auto *preparations = registry.find<QuitPreparations>())
        preparations->add(this, [this] { return cancelForQuit(); });
    if (auto *nodes = registry.find<NodeService>()) {
        connect(nodes, &NodeService::currentChanged, this, [this] {
            emit nodeChanged();
            emit buttonChanged();
        });
    }
}

NetworkTestController::~NetworkTestController() = default;

void NetworkTestController::onClose()
{
    // The test outlives this controller until it has cleaned up.
    spawn(m_test->cancelTest(), QStringLiteral("network test cancel"));
}

bool NetworkTestController::interceptBack()
{
    if (!isRunning())
        return false;
    spawn(cancelThenClose(), QStringLiteral("network test leave"));
    return true;
}

QCoro::Task<> NetworkTestController::cancelThenClose()
{
    const QPointer<NetworkTestController> alive(this);
    co_await m_test->cancelTest();
    if (!alive)
        co_return;
    if (auto *navigator = m_registry.find<Navigator>())
        navigator->removePageOf(this);
}

QCoro::Task<> NetworkTestController::cancelForQuit()
{
    if (isRunning())
        co_await m_test->cancelTest();
}

bool NetworkTestController::isRunning() const
{
    return m_test->isRunning();
}

QString NetworkTestController::stateText() const
{
    switch (m_test->state()) {
    case NetworkTest::failed: return QStringLiteral("檢測未通過");
    case NetworkTest::cancelled: return QStringLiteral("檢測已取消");
    case NetworkTest::cancelling: return QStringLiteral("正在取消..");
    case NetworkTest::running: return QStringLiteral("正在檢測..");
    case NetworkTest::finished: return QStringLiteral("檢測已完成");
    default: return QStringLiteral("檢測未開始");
    }
}

QString NetworkTestController::nodeLine() const
{
    const auto *nodes = m_registry.find<NodeService>();
    const models::Node node = nodes ? nodes->current() : models::Node::defaultNode();
    return QStringLiteral("當前線路：") + node.name() + (node.isHighSpeed() ? QStringLiteral(" [高速]") : QString());
}

bool NetworkTestController::hasNode() const
{
    const auto *nodes = m_registry.find<NodeService>();
    return nodes && nodes->current().id() >= 1;
}

QString NetworkTestController::buttonText() const
{
    if (!hasNode())
        return QStringLiteral("請選擇線路");
    switch (m_test->state()) {
    case NetworkTest::idle: return QStringLiteral("开始檢測");
    case NetworkTest::running: return QStringLiteral("取消檢測");
    case NetworkTest::cancelling: return QString();
    default: return QStringLiteral("重新檢測");
    }
}

bool NetworkTestController::buttonBusy() const
{
    return hasNode() && m_test->state() == NetworkTest::cancelling;
}

QCoro::Task<> NetworkTestController::startTest()
{
    return m_test->startTest();
}

QCoro::Task<> NetworkTestController::cancelTest()
{
    return m_test->cancelTest();
}

void NetworkTestController::press()
{
    if (!hasNode()) {
        if (auto *navigator = m_registry.find<Navigator>())
            navigator->go(routes::nodes);
        return;
    }
    switch (m_test->state()) {
    case NetworkTest::running: spawn(cancelTest(), QStringLiteral("network test cancel")); break;
    case NetworkTest::cancelling: break;
    default: spawn(startTest(), QStringLiteral("network test")); break;
    }
}

} // namespace ravo
