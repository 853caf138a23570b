// Module "share": the invitation page.
#include "api/rpc_router.h"
#include "handlers/handlers.h"

namespace ravo::service {
namespace {

QJsonValue info(RpcCall &call)
{
    const User &user = call.user();
    // Input is trimmed and upper-cased before the comparison, so " ab12 " matches a stored AB12.
    const QString code = call.text("invite_code").trimmed().toUpper();
    if (code != user.inviteCode)
        refuse(-403, QStringLiteral("只能查看自己的邀請信息"));
    const QString url = call.store().site.shareBaseUrl + "/i/" + user.inviteCode;
    // Both placeholders are filled by one arg call, so a percent sequence inside the url is not
    // mistaken for a placeholder, as it could be with chained calls.
    return QJsonObject{
        {"url", url},
        {"message", QStringLiteral("我在用 RavoVPN，一鍵連線、高品質全球加速。用我的邀請碼 %1 註冊一起用：%2").arg(user.inviteCode, url)},
        {"rules", QStringLiteral("好友通過您的連結下載並綁定您的邀請碼後，每完成一筆付費訂單，您可獲得7天會員獎勵。獎勵自動發放，可在“帳戶信息”-“套餐”中查看。")},
        {"inviteUsers", user.inviteUsers},
        {"rewards", user.rewards},
    };
}

} // namespace

void registerShareMethods(RpcRouter &router)
{
    router.add("v1", QStringLiteral("share"), "info", Access::Session, info);
}

} // namespace ravo::service
