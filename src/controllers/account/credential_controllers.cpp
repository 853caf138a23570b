/*
 * Runs two forms that change credentials through the user RPC proxy. Both act() methods follow one
 * pattern: copy what is needed into locals, await the call with its exception captured, turn a
 * listed refusal into text, then update the stored profile, show a message and navigate back. A
 * returned text reports a problem and nullopt means success. The controller may be destroyed while
 * a call is pending, so code after an await uses the locals and a QPointer instead of members.
 */
#include "controllers/account/credential_controllers.h"

#include "controllers/account/account_forms.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/session.h"
#include "models/user_profile.h"
#include "rpc/user.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/messenger.h"

#include <QPointer>

namespace ravo {

namespace {
// The refusals of both steps of the binding; only -403 differs.
account::Refusals bindingRefusals(const QString &tooOften)
{
    // The service answers -403 for different reasons in the two steps, too many mails when sending
    // and a wrong code when confirming, so the caller supplies that text.
    return {{-401, QStringLiteral("已經設置了電郵")}, {-406, QStringLiteral("此電郵已存在")}, {-403, tooOften}};
}
} // namespace

EmailController::EmailController(Registry &registry, QObject *parent) : VcodeFormModel(registry, parent)
{
    setTitle(QStringLiteral("綁定電郵"));
    setPrimaryLabel(QStringLiteral("綁定"));
    m_email = addField(account::emailSpec());
    m_code = addCodeField(account::codeSpec());
}

QCoro::Task<std::optional<QString>> EmailController::sendCode()
{
    std::exception_ptr failure;
    // The address is trimmed because emailRule() judged the trimmed text. The final argument, 0,
    // is the same one act() gives to confirmCode().
    co_await capture(rpc::UserProxy(superio::dioOf(registry())).sendCode(m_email->text().trimmed(), 0), failure);
    if (failure)
        co_return account::refusalText(failure, bindingRefusals(QStringLiteral("發送過於頻繁")));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EmailController::act()
{
    const QString email = m_email->text().trimmed();
    QPointer<EmailController> self(this);
    // Fetched now, because calling registry() after the await would touch a controller that may be
    // gone.
    Registry &registry = this->registry();
    std::exception_ptr failure;
    co_await capture(rpc::UserProxy(superio::dioOf(registry)).confirmCode(email, m_code->text().trimmed(), 0), failure);
    if (failure)
        co_return account::refusalText(failure, bindingRefusals(QStringLiteral("驗證碼錯誤")));
    // Only the member that changed is filled in; the others keep their default values.
    models::UserProfile bound;
    bound.email = email;
    registry.get<UserService>().update(bound);
    Messenger::show(QStringLiteral("電郵設置成功"));
    // The binding is recorded and announced even if the screen was closed meanwhile. Going back is
    // skipped then, as it would leave whichever screen is on top now.
    if (self)
        registry.get<Navigator>().back();
    co_return std::nullopt;
}

PasswordController::PasswordController(Registry &registry, QObject *parent) : FormModel(registry, parent)
{
    const auto *user = registry.find<UserService>();
    // Without a user service this is false, and the form opens in its "設置密碼" shape with two
    // fields.
    const bool change = user && user->passwordSet();
    setTitle(change ? QStringLiteral("變更密碼") : QStringLiteral("設置密碼"));
    setPrimaryLabel(change ? QStringLiteral("變更") : QStringLiteral("設置"));
    setLink(QStringLiteral("忘記帳號或密碼？"), [&registry] { registry.get<Navigator>().go(routes::forgot); });
    // In the other branch m_old stays null, which is how act() knows that there is no old password
    // to send.
    if (change) {
        m_old = addField(account::passwordSpec(QStringLiteral("密碼"), QStringLiteral("請輸入您的舊密碼")));
        m_password = addField(account::newPasswordSpec());
        m_confirmation = addField(account::confirmPasswordSpec());
    } else {
        m_password = addField(account::passwordSpec(QStringLiteral("密碼"), QStringLiteral("請輸入6～16位密碼")));
        m_confirmation = addField(account::passwordSpec(QStringLiteral("確認密碼"), QStringLiteral("請再次輸入密碼")));
    }
}

QCoro::Task<std::optional<QString>> PasswordController::act()
{
    // A mismatch ends the attempt before any request is made.
    if (auto differ = account::mismatch(*m_password, *m_confirmation))
        co_return differ;
    // Passwords are sent exactly as typed, without trimming, in line with passwordRule(), which
    // counts spaces.
    const std::optional<QString> old = m_old ? std::optional(m_old->text()) : std::nullopt;
    QPointer<PasswordController> self(this);
    Registry &registry = this->registry();
    std::exception_ptr failure;
    // Dereferenced further down only after failure has been ruled out.
    const std::optional<models::Session> session =
        co_await capture(rpc::UserProxy(superio::dioOf(registry)).changePassword(m_password->text(), old), failure);
    if (failure) {
        // Named: g++ 12 mishandles a braced temporary in a co_return.
        const account::Refusals refusals{{-403, QStringLiteral("密碼錯誤")}};
        co_return account::refusalText(failure, refusals);
    }
    // The old token stopped working with the change.
    co_await registry.get<SessionService>().setToken(session->token, session->id);
    // Marks the account as having a password, which the constructor reads through passwordSet()
    // when the screen is next opened.
    models::UserProfile changed;
    changed.passwordSet = true;
    registry.get<UserService>().update(changed);
    Messenger::show(account::passwordSetText);
    if (self)
        registry.get<Navigator>().back();
    co_return std::nullopt;
}

} // namespace ravo
