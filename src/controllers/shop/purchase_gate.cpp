/*
 * Waits for the answer and then for the disconnect itself, so the caller resumes only after both;
 * a stopped VPN skips the question.
 */
#include "controllers/shop/purchase_gate.h"

#include "core/registry.h"
#include "services/vpn_service.h"
#include "util/messenger.h"

namespace ravo {

QCoro::Task<bool> disconnectBeforePurchase(Registry &registry)
{
    auto &vpn = registry.get<VpnService>();
    if (vpn.isStopped())
        co_return true;
    AppAlertDialog::Options question;
    question.title = QStringLiteral("斷開VPN連線?");
    question.okLabel = QStringLiteral("斷開並繼續");
    const auto answer = co_await AppAlertDialog::show(QStringLiteral("為獲得更好的購買體驗，需要斷開VPN連線"), std::move(question));
    // Any result other than true ends here, before the VPN is touched.
    if (answer != true)
        co_return false;
    co_await vpn.disconnect();
    co_return true;
}

} // namespace ravo
