#include "rpc/share.h"

#include "rpc/result.h"

namespace ravo::rpc {

ShareProxy::ShareProxy(RavoDio &dio) : RavoModule(dio, QStringLiteral("share")) {}

QCoro::Task<models::ShareInfo> ShareProxy::info(const QString &inviteCode) const
{
    return mapResult(call(QStringLiteral("info"), {.params = Params{{QStringLiteral("invite_code"), inviteCode}}}),
                     record<models::ShareInfo>(QStringLiteral("share.info")));
}

} // namespace ravo::rpc
