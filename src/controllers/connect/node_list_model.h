#pragma once
// One tab of the nodes screen: its nodes in the service's order, as the rows a node tile
// shows (name, icon, features, where it is for the latency probe, its marks, whether it is
// the node in use). A tap sends the node's id back.
#include "controllers/common/record_list_model.h"
#include "models/node.h"

namespace ravo {

class NodeListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by NodesController")
    // The tab's title: the group's name.
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1,
        NameRole,
        IconUriRole,
        FeaturesRole,
        AddressRole,
        PortRole,
        IsNewRole,
        HighSpeedRole,
        NeedsProRole,
        NeedsPremiumRole,
        SelectedRole,
    };

    NodeListModel(QString name, QList<models::Node> nodes, qint64 selectedId, QObject *parent = nullptr);

    QString name() const { return m_name; }
    const QList<models::Node> &nodes() const { return m_nodes; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_nodes.size(); }

    QString m_name;
    QList<models::Node> m_nodes;
    qint64 m_selectedId;
};

} // namespace ravo
