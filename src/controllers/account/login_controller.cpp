/*
 * Signs in with a typed account name and password. act() gives SignIn a closure that performs the
 * login call, and SignIn::run() decides when to use it. Three outcomes follow: a thrown failure is
 * mapped to text or rethrown, a text returned by run() is passed on unchanged, and an empty result
 * enters home if the screen still exists.
 */
#include "controllers/account/login_controller.h"

#include "controllers/account/account_forms.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "rpc/user.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/capture.h"

#include <QPointer>

namespace ravo {

LoginController::LoginController(Registry &registry, QObject *parent) : FormModel(registry, parent)
{
    QString known;
    // Without a user service, or with both values empty, the account field starts blank and the
    // password field does not ask for focus.
    if (const auto *user = registry.find<UserService>())
        known = user->email().isEmpty() ? user->username() : user->email();
    setTitle(QStringLiteral("帳號登錄"));
    setPrimaryLabel(QStringLiteral("登錄"));
    setLink(QStringLiteral("忘記帳號或密碼？"), [&registry] { registry.get<Navigator>().go(routes::forgot); });
    m_account = addField({.label = QStringLiteral("帳號"),
                          .hint = QStringLiteral("請輸入數字帳號或電郵"),
                          .maxLength = 64,
                          .rule = account::accountRule,
                          .initialText = known});
    m_password = addField({.label = QStringLiteral("密碼"),
                           .hint = QStringLiteral("請輸入密碼"),
                           .maxLength = 16,
                           .password = true,
                           .rule = account::signInPasswordRule,
                           .autoFocus = !known.isEmpty()});
}

QCoro::Task<std::optional<QString>> LoginController::act()
{
    // The name is trimmed, as accountRule() judges it trimmed; the password goes out exactly as
    // typed.
    const QString name = m_account->text().trimmed();
    const QString password = m_password->text();
    QPointer<LoginController> self(this);
    SignIn signIn(registry());
    std::exception_ptr failure;
    // Named before the co_await: g++ 12 destroys a temporary closure of a co_await twice.
    const SignIn::ObtainSession obtain = [&dio = superio::dioOf(registry()), name, password] {
        // Works on captured copies and the transport reference, not on the fields, so it does not
        // depend on this controller staying alive.
        return rpc::UserProxy(dio).login(name, password);
    };
    const std::optional<QString> message = co_await capture(signIn.run(obtain), failure);
    // Only -401 has a text here; any other failure leaves act() as an exception.
    if (failure) {
        // Named: g++ 12 mishandles a braced temporary in a co_return.
        const account::Refusals refusals{{-401, QStringLiteral("帳號或密碼錯誤")}};
        co_return account::refusalText(failure, refusals);
    }
    if (message)
        co_return message;
    // If the screen was closed during the sign-in, the session obtained is not followed by a jump
    // to home.
    if (self)
        signIn.enterHome();
    co_return std::nullopt;
}

} // namespace ravo
