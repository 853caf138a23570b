#pragma once
// The state behind FormPage (qml/widget/FormPage.qml), the frame of every form of the app:
// a titled list of inputs with one primary button, an optional link under the inputs and an
// optional secondary button. A screen's controller derives from it, adds its inputs in its
// constructor and says what the primary button does (act):
//
//     class RedeemController : public ravo::FormModel {   // the QML type registrar needs
//                                                          // the base named with its namespace
//         RedeemController(Registry &registry) : FormModel(registry) {
//             setTitle("兌換碼"); setPrimaryLabel("兌換");
//             m_code = addField({.label = "兌換碼", .maxLength = 16, .rule = ...});
//         }
//         QCoro::Task<std::optional<QString>> act() override;   // a message, or none
//     };
//
// The primary press checks every input (their messages appear under them) and runs act()
// with the button loading, inside the session guard: a text it completes with is shown; a
// service refusal or a transport failure escaping it shows the standard message (the
// latter with "診斷"). Loading always ends; the inputs keep their text.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include "controllers/common/form_field.h"

#include <functional>
#include <optional>

namespace ravo {

class Registry;

class FormModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the form controllers")
    Q_PROPERTY(QString title READ title NOTIFY labelsChanged)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY labelsChanged)
    Q_PROPERTY(QString linkText READ linkText NOTIFY labelsChanged)
    Q_PROPERTY(QString secondaryLabel READ secondaryLabel NOTIFY labelsChanged)
    Q_PROPERTY(QQmlListProperty<ravo::FormField> fields READ fieldList CONSTANT)
    // False makes the whole form read-only.
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The inputs may take text, and the link and secondary button act.
    Q_PROPERTY(bool editable READ editable NOTIFY stateChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY stateChanged)
public:
    using Action = std::function<void()>;

    ~FormModel() override;

    QString title() const { return m_title; }
    QString primaryLabel() const { return m_primaryLabel; }
    QString linkText() const { return m_linkText; }
    QString secondaryLabel() const { return m_secondaryLabel; }
    const QList<FormField *> &fields() const { return m_fields; }
    QQmlListProperty<FormField> fieldList() { return {this, &m_fields}; }
    bool enabled() const { return m_enabled; }
    bool loading() const { return m_loading; }
    bool editable() const { return m_enabled && !m_loading; }
    bool primaryEnabled() const { return editable() && inputsAccepted(); }
    // Every input's rule accepts its text (no message is shown for it).
    bool allValid() const;

    // The primary press; completes when the action and its message are done.
    QCoro::Task<> press();
    // For the screen: press() without waiting.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void pressLink();
    Q_INVOKABLE void pressSecondary();

signals:
    void labelsChanged();
    void stateChanged();

protected:
    explicit FormModel(Registry &registry, QObject *parent = nullptr);

    Registry &registry() const { return m_registry; }
    void setTitle(const QString &title);
    void setPrimaryLabel(const QString &label);
    void setLink(const QString &text, Action action);
    void setSecondary(const QString &label, Action action);
    void setEnabled(bool enabled);
    // Adds an input at the end of the list; the form owns it.
    FormField *addField(FormField::Spec spec);

    // What the primary button does: none on success (the screen moves on by itself), or a
    // short text to show. Runs only with every input accepted.
    virtual QCoro::Task<std::optional<QString>> act() = 0;
    // Whether the primary button may be pressed as far as the inputs go.
    virtual bool inputsAccepted() const { return allValid(); }
    // Every input the primary press checks.
    virtual QList<FormField *> allInputs() const { return m_fields; }
    // An input changed: validity flags are recomputed.
    virtual void inputEdited() { emit stateChanged(); }
    // Picks the input that takes the focus when the form opens.
    void placeAutoFocus(const QList<FormField *> &inputs);
    void setLoading(bool loading);

private:
    Registry &m_registry;
    QString m_title;
    QString m_primaryLabel;
    QString m_linkText;
    QString m_secondaryLabel;
    Action m_link;
    Action m_secondary;
    QList<FormField *> m_fields;
    bool m_enabled = true;
    bool m_loading = false;
};

} // namespace ravo
