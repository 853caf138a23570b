/*
 * Holds the chosen node in memory and mirrors it to nine settings. create() restores it through
 * _load(); later choices enter through setCurrent(), which updates memory, signals, and then lets
 * _save() write or remove the keys. The plan from UserService decides whether a choice is kept, so
 * under a trial memory and settings differ on purpose.
 */
#include "services/node_service.h"

#include "services/setting_service.h"
#include "services/user_service.h"

#include <QJsonObject>

#include <array>

namespace ravo {

namespace {
// These names are the stored format: renaming one loses that part of a choice saved earlier.
const QString idKey = QStringLiteral("node_id");
const QString typeKey = QStringLiteral("node_type");
const QString nameKey = QStringLiteral("node_name");
const QString groupKey = QStringLiteral("node_group");
const QString regionKey = QStringLiteral("node_region");
const QString nodeIdKey = QStringLiteral("node_node_id");
const QString addressKey = QStringLiteral("node_address");
const QString portKey = QStringLiteral("node_port");
const QString iconUriKey = QStringLiteral("node_icon_uri"); // stored encrypted
} // namespace

NodeService::NodeService(SettingService &settings, const UserService &user) : m_settings(settings), m_user(user) {}

// The constructor is private, so callers outside the class get a service only after its saved
// choice was loaded.
std::unique_ptr<NodeService> NodeService::create(SettingService &settings, const UserService &user)
{
    std::unique_ptr<NodeService> service(new NodeService(settings, user));
    service->_load();
    return service;
}

void NodeService::_load()
{
    const qint64 id = m_settings.getInt(idKey).value_or(0);
    const QString name = m_settings.getString(nameKey).value_or(QString());
    const QString region = m_settings.getString(regionKey).value_or(QString());
    // The default node has id 0 and fails this test, so saving it restores as no choice, which
    // current() answers with the default node anyway.
    if (id <= 0 || name.isEmpty() || region.isEmpty())
        return;
    // Built as JSON so that Node::fromJson() does the parsing and can reject bad values by
    // throwing. Features have no key of their own and are given as empty text.
    QJsonObject saved{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), m_settings.getInt(typeKey).value_or(0)},
        {QStringLiteral("name"), name},
        {QStringLiteral("region"), region},
        {QStringLiteral("nodeId"), m_settings.getInt(nodeIdKey).value_or(0)},
        {QStringLiteral("address"), m_settings.getString(addressKey).value_or(QString())},
        {QStringLiteral("port"), m_settings.getInt(portKey).value_or(0)},
        {QStringLiteral("features"), QString()},
    };
    // With nothing stored, the field is left out rather than inserted empty.
    if (const auto iconUri = m_settings.getCryptString(iconUriKey))
        saved.insert(QStringLiteral("iconUri"), *iconUri);
    try {
        m_current = models::Node::fromJson(saved, m_settings.getString(groupKey).value_or(QString()));
    } catch (const std::exception &) {
        // Values out of range for a node (an edited settings file) mean no saved choice.
        m_current.reset();
    }
}

qint64 NodeService::savedNodeId() const
{
    // Asks the settings, not m_current: once node 12 is chosen under a trial and the writes are
    // done, current() has id 12 while this gives 0.
    return m_settings.getInt(idKey).value_or(0);
}

QCoro::Task<> NodeService::setCurrent(std::optional<models::Node> node)
{
    // Copied, not moved, because the node is still needed for the trial test and the save.
    m_current = node;
    // Sent before the writes are awaited, so listeners see the new node without waiting for
    // storage.
    emit currentChanged();
    const auto plan = m_user.currentPlanWithCache();
    const bool trial =
        (node && node->planType() == models::PlanType::trial) || (plan && plan->type() == models::PlanType::trial);
    // Decided outside the co_await: g++ 12 destroys a conditional's temporary twice there.
    std::optional<models::Node> kept;
    // Under a trial kept stays empty, and _save() then also removes the keys of an earlier choice,
    // which would otherwise return after a restart.
    if (!trial)
        kept = std::move(node);
    co_await _save(std::move(kept));
}

QCoro::Task<> NodeService::_save(std::optional<models::Node> node)
{
    // No node: every key is removed.
    const bool present = node.has_value();
    // The default node only gives the accessors below something to read; without a node, text and
    // number turn its values into nullopt.
    const models::Node n = node.value_or(models::Node::defaultNode());
    auto text = [present](const QString &value) { return present ? std::optional(value) : std::nullopt; };
    auto number = [present](qint64 value) { return present ? std::optional(value) : std::nullopt; };
    // QCoro tasks start when created, so the writes are begun before the loop awaits the first. A
    // new key needs its write here, a larger array size and a read in _load().
    std::array<QCoro::Task<bool>, 9> writes{
        m_settings.setInt(idKey, number(n.id())),
        m_settings.setInt(typeKey, number(int(n.tier()))),
        m_settings.setString(nameKey, text(n.name())),
        m_settings.setString(groupKey, text(n.groupName())),
        m_settings.setString(regionKey, text(n.region())),
        m_settings.setInt(nodeIdKey, number(n.nodeId())),
        m_settings.setString(addressKey, text(n.address())),
        m_settings.setInt(portKey, number(n.port())),
        m_settings.setCryptString(iconUriKey, present ? n.iconUri() : std::nullopt),
    };
    for (auto &write : writes)
        co_await std::move(write);
}

QVariantMap NodeService::toMap(const models::Node &node)
{
    // Enums go out as plain numbers and a missing icon as an empty string, so QML gets simple
    // values. nodeId() is not passed on.
    return {
        {QStringLiteral("id"), node.id()},
        {QStringLiteral("type"), int(node.tier())},
        {QStringLiteral("name"), node.name()},
        {QStringLiteral("groupName"), node.groupName()},
        {QStringLiteral("region"), node.region()},
        {QStringLiteral("address"), node.address()},
        {QStringLiteral("port"), node.port()},
        {QStringLiteral("iconUri"), node.iconUri().value_or(QString())},
        {QStringLiteral("features"), node.features()},
        {QStringLiteral("isNew"), node.isNew()},
        {QStringLiteral("planType"), int(node.planType())},
        {QStringLiteral("highSpeed"), node.isHighSpeed()},
        {QStringLiteral("needsPro"), node.needsPro()},
        {QStringLiteral("needsPremium"), node.needsPremium()},
    };
}

} // namespace ravo
