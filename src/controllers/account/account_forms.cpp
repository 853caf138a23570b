/*
 * Supplies the checks on typed account data, the field descriptions that carry those checks, and
 * the translation of service errors into screen text. The rules depend on nothing but the text
 * they are given, so they can be attached to a field as plain functions. A rule sees one field
 * only, which is why comparing two password inputs is a separate step, mismatch(), that a form
 * calls on submission.
 */
#include "controllers/account/account_forms.h"

#include "models/jrpc_error.h"

#include <QRegularExpression>

namespace ravo::account {

namespace {
constexpr int kPasswordMin = 6;
// Used only as the input's maxLength; passwordRule() checks the minimum alone, so the upper limit
// rests on the field.
constexpr int kPasswordMax = 16;

// The whole text has to match: unanchored, "[0-9]{6}" would also accept "1234567".
bool matches(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}
} // namespace

QString accountRule(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("帳號不能為空") : QString();
}

// The text is not trimmed, so spaces count towards the length: "abc 12" has six characters and
// passes.
QString signInPasswordRule(const QString &text)
{
    return text.size() < kPasswordMin ? QStringLiteral("密碼不能少於6位") : QString();
}

QString passwordRule(const QString &text)
{
    return text.size() < kPasswordMin ? QStringLiteral("密碼至少為6位") : QString();
}

QString emailRule(const QString &text)
{
    // One "@", no spaces, a dot in the domain: the usual syntactic check.
    static const QString pattern = QStringLiteral("[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+");
    return matches(pattern, text.trimmed()) ? QString() : QStringLiteral("請輸入有效的電郵地址");
}

QString codeRule(const QString &text)
{
    return matches(QStringLiteral("[0-9]{6}"), text.trimmed()) ? QString() : QStringLiteral("請輸入有效的驗證碼");
}

QString orderNumberRule(const QString &text)
{
    // Trimmed before counting, so "12345" followed by a space is still five characters and
    // refused.
    return text.trimmed().size() < 6 ? QStringLiteral("請輸入有效的訂單號碼") : QString();
}

FormField::Spec passwordSpec(const QString &label, const QString &hint)
{
    return {.label = label, .hint = hint, .maxLength = kPasswordMax, .password = true, .rule = passwordRule};
}

FormField::Spec emailSpec()
{
    return {.label = QStringLiteral("電郵"), .hint = QStringLiteral("請輸入您的電郵"), .maxLength = 64, .rule = emailRule};
}

FormField::Spec codeSpec()
{
    return {.label = QStringLiteral("驗證碼"), .hint = QStringLiteral("請輸入電郵收到的驗證碼"), .maxLength = 6,
            .rule = codeRule};
}

FormField::Spec orderNumberSpec()
{
    return {.label = QStringLiteral("訂單號碼"), .maxLength = 64, .rule = orderNumberRule};
}

FormField::Spec newPasswordSpec()
{
    return passwordSpec(QStringLiteral("新密碼"), QStringLiteral("請輸入您的新密碼（6～16位）"));
}

FormField::Spec confirmPasswordSpec()
{
    return passwordSpec(QStringLiteral("確認密碼"), QStringLiteral("請再次輸入您的新密碼"));
}

std::optional<QString> mismatch(const FormField &password, const FormField &confirmation)
{
    if (password.text() == confirmation.text())
        return std::nullopt;
    return passwordMismatchText;
}

QString refusalText(const std::exception_ptr &failure, Refusals texts)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. The first entry with a
    // matching code wins.
    try {
        std::rethrow_exception(failure);
    } catch (const JrpcError &error) {
        for (const auto &[code, text] : texts) {
            if (error.code() == code)
                return text;
        }
    } catch (...) {
    }
    // Reached for an unlisted code and for any other exception type, both swallowed above. The
    // pointer must not be null, so callers test it first.
    std::rethrow_exception(failure);
}

} // namespace ravo::account
