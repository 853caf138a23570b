/*
 * Keeps the plan cards in line with the plans held by UserService, taking them again when
 * plansChanged fires; startLoad only starts the service's update and does not touch the cards
 * itself.
 */
#include "controllers/personal/user_plans_controller.h"

#include "controllers/common/screen_load.h"
#include "core/registry.h"
#include "services/user_service.h"

namespace ravo {

UserPlansController::UserPlansController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    connect(&registry.get<UserService>(), &UserService::plansChanged, this, &UserPlansController::takePlans);
    // The signal reports later changes only, so plans the service already holds are taken here.
    takePlans();
}

void UserPlansController::takePlans()
{
    m_cards.setPlans(m_registry.get<UserService>().plans());
}

LoadOperation *UserPlansController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, m_registry.get<UserService>().updatePlans(forceRefresh), this);
    emit loadChanged();
    return m_operation;
}

} // namespace ravo
