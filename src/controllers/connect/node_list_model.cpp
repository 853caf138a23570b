#include "controllers/connect/node_list_model.h"

namespace ravo {

NodeListModel::NodeListModel(QString name, QList<models::Node> nodes, qint64 selectedId, QObject *parent)
    : RecordListModel(parent), m_name(std::move(name)), m_nodes(std::move(nodes)), m_selectedId(selectedId)
{
}

QVariant NodeListModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const models::Node &node = m_nodes[index.row()];
    switch (role) {
    case NodeIdRole:
        return node.id();
    case NameRole:
        return node.name();
    case IconUriRole:
        return node.iconUri().value_or(QString());
    case FeaturesRole:
        return node.features();
    case AddressRole:
        return node.address();
    case PortRole:
        return node.port();
    case IsNewRole:
        return node.isNew();
    case HighSpeedRole:
        return node.isHighSpeed();
    case NeedsProRole:
        return node.needsPro();
    case NeedsPremiumRole:
        return node.needsPremium();
    case SelectedRole:
        return node.id() == m_selectedId;
    default:
        return {};
    }
}

QHash<int, QByteArray> NodeListModel::roleNames() const
{
    return {{NodeIdRole, "nodeId"},       {NameRole, "name"},          {IconUriRole, "iconUri"},
            {FeaturesRole, "features"},   {AddressRole, "address"},    {PortRole, "port"},
            {IsNewRole, "isNew"},         {HighSpeedRole, "highSpeed"}, {NeedsProRole, "needsPro"},
            {NeedsPremiumRole, "needsPremium"}, {SelectedRole, "selected"}};
}

} // namespace ravo
