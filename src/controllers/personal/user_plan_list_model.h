#pragma once
// The user's plans as the cards of the plans screen show them, in the service's order; each
// row's texts are made when read, so "expired" and the reset date follow the clock.
#include "controllers/common/record_list_model.h"
#include "models/user_plan.h"

namespace ravo {

class UserPlanListModel : public ravo::RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by UserPlansController")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ValidityRole,
        ExpiredRole,
        ActiveRole,
        DevicesRole,
        ResetRole,
        HasQuotaRole,
        ProgressRole,
        UsedRole,
        RemainingRole,
    };

    using RecordListModel::RecordListModel;

    void setPlans(QList<models::UserPlan> plans) { replace(m_plans, std::move(plans)); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    qsizetype recordCount() const override { return m_plans.size(); }

    QList<models::UserPlan> m_plans;
};

} // namespace ravo
