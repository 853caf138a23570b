#pragma once
// One text input of a form (FormModel): what it shows, the text it holds and the rule that
// checks it. The rule's message appears under the input only once the form asked for it
// (validate); from then on every edit checks again, so the message goes as soon as the
// text is right.
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

namespace ravo {

class FormField : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the form models")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(bool password READ password CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool autoFocus READ autoFocus NOTIFY autoFocusChanged)
public:
    // The message for a text the input refuses, or an empty text.
    using Rule = std::function<QString(const QString &)>;

    struct Spec
    {
        QString label;
        QString hint;
        int maxLength = 32767;
        bool password = false;
        Rule rule;
        QString initialText;
        // Takes the focus when the form opens, in place of the first input.
        bool autoFocus = false;
    };

    explicit FormField(Spec spec, QObject *parent = nullptr);

    QString label() const { return m_spec.label; }
    QString hint() const { return m_spec.hint; }
    int maxLength() const { return m_spec.maxLength; }
    bool password() const { return m_spec.password; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString errorText() const { return m_errorText; }
    bool autoFocus() const { return m_autoFocus; }
    void setAutoFocus(bool autoFocus);
    bool wantsFocus() const { return m_spec.autoFocus; }

    // The rule's message for `text`, shown nowhere.
    Q_INVOKABLE QString check(const QString &text) const;
    bool isValid() const { return check(m_text).isEmpty(); }
    // Shows the rule's message for the current text; true when there is none.
    bool validate();

signals:
    void textChanged();
    void errorTextChanged();
    void autoFocusChanged();

private:
    void setErrorText(const QString &text);

    Spec m_spec;
    QString m_text;
    QString m_errorText;
    bool m_autoFocus = false;
};

} // namespace ravo
