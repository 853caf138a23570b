#pragma once
// Module "share": the invitation programme.
#include "models/share_info.h"
#include "rpc/ravo.h"

namespace ravo::rpc {

class ShareProxy : public RavoModule {
public:
    explicit ShareProxy(RavoDio &dio);

    // `inviteCode` is the user's own invitation code
    QCoro::Task<models::ShareInfo> info(const QString &inviteCode) const;
};

} // namespace ravo::rpc
