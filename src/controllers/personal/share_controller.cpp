/*
 * Supplies the user's invitation details and passes the message to the platform's share sheet.
 * load fetches the details for the current invitation code and stores them; the code itself is
 * read live from UserService, whose profileChanged is therefore forwarded as changed.
 */
#include "controllers/personal/share_controller.h"

#include "controllers/common/screen_load.h"
#include "core/registry.h"
#include "platform/facilities.h"
#include "rpc/share.h"
#include "services/user_service.h"
#include "superio/transport.h"

namespace ravo {

ShareController::ShareController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    connect(&registry.get<UserService>(), &UserService::profileChanged, this, &ShareController::changed);
}

QString ShareController::inviteCode() const
{
    return m_registry.get<UserService>().inviteCode();
}

QCoro::Task<bool> ShareController::load(bool)
{
    const QPointer<ShareController> self(this);
    const QString code = inviteCode();
    const models::ShareInfo info = co_await rpc::ShareProxy(superio::dioOf(m_registry)).info(code);
    // The fields are all set before the single signal, so bindings re-read one consistent set.
    if (self) {
        self->m_url = info.url;
        self->m_message = info.message;
        self->m_rules = info.rules;
        self->m_inviteUsers = info.inviteUsers;
        self->m_rewards = info.rewards;
        emit self->changed();
    }
    co_return true;
}

LoadOperation *ShareController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, load(forceRefresh), this);
    emit loadChanged();
    return m_operation;
}

void ShareController::share(const QRectF &anchor)
{
    // The check covers a platform without a registered ShareSheet; there the call does nothing.
    if (auto *sheet = m_registry.find<ShareSheet>())
        sheet->share(m_message, anchor);
}

} // namespace ravo
