#pragma once
// What the account screens share: the rules and inputs for account names, passwords,
// e-mail addresses, mailed codes and order numbers, and the wording of the service's
// refusals each screen lists.
#include "controllers/common/form_field.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace ravo::account {

inline const QString passwordMismatchText = QStringLiteral("兩次輸入的密碼不一致");
inline const QString passwordSetText = QStringLiteral("密碼設置成功");

// Each rule gives the message for a refused text, or an empty text.
QString accountRule(const QString &text);
QString signInPasswordRule(const QString &text);
QString passwordRule(const QString &text);
QString emailRule(const QString &text);
QString codeRule(const QString &text);
QString orderNumberRule(const QString &text);

// An obscured password input of at most 16 characters under passwordRule.
FormField::Spec passwordSpec(const QString &label, const QString &hint);
// "電郵" and "驗證碼", as the bind-e-mail and recovery screens show them.
FormField::Spec emailSpec();
FormField::Spec codeSpec();
FormField::Spec orderNumberSpec();
// "新密碼" and "確認密碼" of the reset screens.
FormField::Spec newPasswordSpec();
FormField::Spec confirmPasswordSpec();

// passwordMismatchText when the confirmation differs from the new password.
std::optional<QString> mismatch(const FormField &password, const FormField &confirmation);

// Codes and their texts; a list of values, so coroutines may keep it.
using Refusals = QList<std::pair<qint64, QString>>;
// The screen's text for a service refusal it lists; anything else is rethrown.
QString refusalText(const std::exception_ptr &failure, Refusals texts);

} // namespace ravo::account
