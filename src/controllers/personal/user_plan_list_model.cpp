/*
 * Serves plan rows to QML by building a UserPlanFace on each read and returning the field the role
 * asks for; Role, data and roleNames must be kept in step.
 */
#include "controllers/personal/user_plan_list_model.h"

#include "controllers/personal/user_plan_face.h"

namespace ravo {

QVariant UserPlanListModel::data(const QModelIndex &index, int role) const
{
    // Must come before m_plans is indexed, because a row outside the list is not a valid argument
    // to its operator[].
    if (!holds(index))
        return {};
    const UserPlanFace face = UserPlanFace::of(m_plans[index.row()], QDateTime::currentDateTimeUtc());
    switch (role) {
    case NameRole:
        return face.name;
    case ValidityRole:
        return face.validity;
    case ExpiredRole:
        return face.expired;
    case ActiveRole:
        return face.active;
    case DevicesRole:
        return face.devices;
    case ResetRole:
        return face.reset;
    case HasQuotaRole:
        return face.hasQuota;
    case ProgressRole:
        return face.progress;
    case UsedRole:
        return face.used;
    case RemainingRole:
        return face.remaining;
    default:
        return {};
    }
}

// Delegates reach a role by the name given here, so a new role needs an entry as well as a case in
// data.
QHash<int, QByteArray> UserPlanListModel::roleNames() const
{
    return {{NameRole, "name"},         {ValidityRole, "validity"}, {ExpiredRole, "expired"},
            {ActiveRole, "active"},     {DevicesRole, "devices"},   {ResetRole, "reset"},
            {HasQuotaRole, "hasQuota"}, {ProgressRole, "progress"}, {UsedRole, "used"},
            {RemainingRole, "remaining"}};
}

} // namespace ravo
