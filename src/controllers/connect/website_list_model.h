#pragma once
// The website shortcuts as the sheet's tiles show them (name and picture), in the service's
// order; a tap sends the row back, since the service's records carry no id we keep.
#include "controllers/common/record_list_model.h"
#include "models/website.h"

namespace ravo {

class WebsiteListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by ConnectController")
public:
    enum Role { NameRole = Qt::UserRole + 1, ImageUriRole };

    using RecordListModel::RecordListModel;

    const QList<models::Website> &websites() const { return m_websites; }
    void setWebsites(QList<models::Website> websites) { replace(m_websites, std::move(websites)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_websites.size(); }

    QList<models::Website> m_websites;
};

} // namespace ravo
