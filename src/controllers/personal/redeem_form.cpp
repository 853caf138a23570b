/*
 * Checks a reward code, sends it, and reports the outcome. act runs the exchange: a failure goes
 * through refusalText, which returns a text to show or rethrows, and a success clears the field
 * and opens a dialog. followableRoute decides before the dialog whether the service's link names a
 * known route, which settles the buttons and whether a confirmation navigates. After its first
 * await act relies on locals, because the form may be gone by then.
 */
#include "controllers/personal/redeem_form.h"

#include "core/navigator.h"
#include "core/registry.h"
#include "models/jrpc_error.h"
#include "models/redeem_result.h"
#include "rpc/user.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/messenger.h"
#include "util/spawn.h"
#include "util/url.h"

#include <QPointer>
#include <algorithm>
#include <QRegularExpression>
#include <QUrlQuery>

namespace ravo {

namespace {

const QString defaultRefusalText = QStringLiteral("兌換異常，請稍候再試");

// The text of a refusal the screen answers itself (the service's own words when it gives
// some); anything else is rethrown for the form's standard messages.
QString refusalText(const std::exception_ptr &failure)
{
    std::optional<QString> text;
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        const qint64 code = error.code();
        // With -404 and a message of only blanks the default text is used; a real message is
        // passed on untrimmed. A code such as -500 leaves text empty.
        if (code == -403 || code == -404 || code == -409 || code == -410) {
            const QString message = error.message().value_or(QString());
            text = message.trimmed().isEmpty() ? defaultRefusalText : message;
        }
    } catch (...) {
    }
    // Rethrown outside the try block, where the catch-all above cannot swallow it again.
    if (!text)
        std::rethrow_exception(failure);
    return *text;
}

} // namespace

RedeemForm::RedeemForm(Registry &registry, QObject *parent) : FormModel(registry, parent)
{
    setTitle(QStringLiteral("兌換碼"));
    setPrimaryLabel(QStringLiteral("兌換"));
    // The rule asks for at least six letters or digits and maxLength is 16: "abc12" is refused,
    // "abc123" passes.
    m_code = addField({.label = QStringLiteral("兌換碼"), .maxLength = 16, .rule = validate});
}

QString RedeemForm::validate(const QString &code)
{
    // Anchored at both ends: "$" alone would let a trailing newline through.
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{6,}")));
    return valid.match(code).hasMatch() ? QString() : QStringLiteral("請輸入有效的兌換碼");
}

std::optional<RedeemForm::Route> RedeemForm::followableRoute(const QString &link, const std::vector<RouteDef> &routes)
{
    const QString text = link.trimmed();
    // A plain path has no scheme and no authority ("//host/..." names another site).
    const bool plainPath = text.startsWith(u'/') && !text.startsWith(QStringLiteral("//"));
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || (!plainPath && !isRouteUrl(text)))
        return std::nullopt;
    const std::optional<QUrl> url = parsed;
    const QString path = url->path();
    // The path must equal a route's path exactly; the query plays no part in the match.
    const bool known = std::any_of(routes.begin(), routes.end(), [&](const RouteDef &route) { return route.path == path; });
    if (!known)
        return std::nullopt;
    // "/personal/plans?x=1" yields the path "/personal/plans" and x = "1". A repeated key keeps
    // its last value, since insert replaces.
    Route route{path, {}};
    for (const auto &[key, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded))
        route.params.insert(key, value);
    return route;
}

QCoro::Task<std::optional<QString>> RedeemForm::act()
{
    const QString code = m_code->text().toUpper();
    Registry &registry = this->registry();
    const QPointer<RedeemForm> self(this);
    std::exception_ptr failure;
    // capture puts an exception into failure instead of letting it escape, so result may be
    // dereferenced only after the check below.
    const std::optional<models::RedeemResult> result =
        co_await capture(rpc::UserProxy(superio::dioOf(registry)).redeemCode(code), failure);
    if (failure)
        co_return refusalText(failure);

    const QString message = result->successMsg.value_or(QStringLiteral("獎勵兌換成功"));
    const std::optional<Route> route =
        followableRoute(result->uri.value_or(QString()), registry.get<Navigator>().routes());
    if (self)
        self->m_code->setText(QString());

    AppAlertDialog::Options options;
    options.title = QStringLiteral("兌換成功");
    if (route) {
        options.okLabel = QStringLiteral("查看");
        options.cancelLabel = QStringLiteral("取消");
    } else {
        // With no route only the cancel button gets a label here, and no answer navigates.
        options.cancelLabel = QStringLiteral("確定");
    }
    const std::optional<bool> answer = co_await AppAlertDialog::show(message, std::move(options));
    if (route && answer == true) {
        // The screen it names reloads from the service: the reward is new.
        const QVariantMap arguments{{QStringLiteral("forceload"), true}};
        spawn(registry.get<Navigator>().replace(route->path, route->params, arguments), QStringLiteral("redeem link"));
    }
    co_return std::nullopt;
}

} // namespace ravo
