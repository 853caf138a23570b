#include "controllers/connect/website_list_model.h"

namespace ravo {

QVariant WebsiteListModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const models::Website &site = m_websites[index.row()];
    switch (role) {
    case NameRole:
        return site.name();
    case ImageUriRole:
        return site.imageUri();
    default:
        return {};
    }
}

QHash<int, QByteArray> WebsiteListModel::roleNames() const
{
    return {{NameRole, "name"}, {ImageUriRole, "imageUri"}};
}

} // namespace ravo
