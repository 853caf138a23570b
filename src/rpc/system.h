#pragma once
// Module "system": configuration, support, help, banners, web-site shortcuts and the
// update check.
#include "models/banner.h"
#include "models/help_info.h"
#include "models/service_config.h"
#include "models/support_info.h"
#include "models/update_offer.h"
#include "models/website.h"
#include "rpc/ravo.h"

namespace ravo::http {
class CancelToken;
}

namespace ravo::rpc {

class SystemProxy : public RavoModule {
public:
    static constexpr std::chrono::milliseconds kSupportTestTimeout = std::chrono::seconds(8);

    explicit SystemProxy(RavoDio &dio);

    // none when this version is up to date
    QCoro::Task<std::optional<models::UpdateOffer>> checkVersion() const;
    QCoro::Task<models::ServiceConfig> config() const;
    QCoro::Task<models::SupportInfo> support() const;
    // The diagnosis's data-transfer check: `test` 1 on the first try, 2 after a reset.
    // Only success or failure matters.
    QCoro::Task<> supportTest(int test, std::shared_ptr<http::CancelToken> cancelToken) const;
    QCoro::Task<QList<models::HelpInfo>> helps() const;
    QCoro::Task<QList<models::Banner>> ads() const;
    QCoro::Task<QList<models::Website>> websites() const;
};

} // namespace ravo::rpc
