/*
 * Stores an input's text, error message and focus flag, emitting a change signal only when a value
 * really differs.
 */
#include "controllers/common/form_field.h"

namespace ravo {

FormField::FormField(Spec spec, QObject *parent) : QObject(parent), m_spec(std::move(spec))
{
    // Only the initial text is cut here: with maxLength 4, "abcdef" starts as "abcd".
    m_text = m_spec.initialText.left(m_spec.maxLength);
}

void FormField::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    if (!m_errorText.isEmpty())
        validate();
}

void FormField::setAutoFocus(bool autoFocus)
{
    if (autoFocus == m_autoFocus)
        return;
    m_autoFocus = autoFocus;
    emit autoFocusChanged();
}

QString FormField::check(const QString &text) const
{
    // An input without a rule accepts every text.
    return m_spec.rule ? m_spec.rule(text) : QString();
}

bool FormField::validate()
{
    setErrorText(check(m_text));
    return m_errorText.isEmpty();
}

void FormField::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace ravo
