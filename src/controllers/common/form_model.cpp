/*
 * Runs the state of a form and its primary press. Label setters emit labelsChanged, while edits,
 * enabling and loading emit stateChanged, on which QML reads the derived flags again. submit
 * spawns press, which validates the inputs, turns loading on, awaits act() inside the session
 * guard and turns loading off. Loading in turn blocks a second press, the link and the secondary
 * button.
 */
#include "controllers/common/form_model.h"

#include "services/guards.h"
#include "util/capture.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

FormModel::FormModel(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

FormModel::~FormModel() = default;

void FormModel::setTitle(const QString &title)
{
    m_title = title;
    emit labelsChanged();
}

void FormModel::setPrimaryLabel(const QString &label)
{
    m_primaryLabel = label;
    emit labelsChanged();
}

void FormModel::setLink(const QString &text, Action action)
{
    m_linkText = text;
    m_link = std::move(action);
    emit labelsChanged();
}

void FormModel::setSecondary(const QString &label, Action action)
{
    m_secondaryLabel = label;
    m_secondary = std::move(action);
    emit labelsChanged();
}

void FormModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // The default focus depends on m_enabled, so it is placed again when that changes.
    placeAutoFocus(m_fields);
    emit stateChanged();
}

void FormModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit stateChanged();
}

FormField *FormModel::addField(FormField::Spec spec)
{
    auto *field = new FormField(std::move(spec), this);
    m_fields.append(field);
    connect(field, &FormField::textChanged, this, [this] { inputEdited(); });
    placeAutoFocus(m_fields);
    emit stateChanged();
    return field;
}

void FormModel::placeAutoFocus(const QList<FormField *> &inputs)
{
    // Inputs whose spec asks for the focus get it whatever m_enabled says. With none asking, the
    // first input gets it, and only in an enabled form.
    const bool chosen = std::any_of(inputs.begin(), inputs.end(), [](FormField *f) { return f->wantsFocus(); });
    for (FormField *field : inputs)
        field->setAutoFocus(chosen ? field->wantsFocus() : m_enabled && field == inputs.first());
}

bool FormModel::allValid() const
{
    return std::all_of(m_fields.begin(), m_fields.end(), [](FormField *f) { return f->isValid(); });
}

QCoro::Task<> FormModel::press()
{
    // The checks below show their messages even when called with inputs the button
    // would not accept.
    if (!editable())
        co_return;
    bool accepted = true;
    // validate() stands before && so that it is not short-circuited: after one refused input, the
    // later ones still show their messages.
    for (FormField *field : allInputs())
        accepted = field->validate() && accepted;
    if (!accepted)
        co_return;

    // The action may close the screen (a sign-in replaces every route): from here on the
    // form is reached only through `self`.
    QPointer<FormModel> self(this);
    Registry &registry = m_registry;
    setLoading(true);
    std::exception_ptr failure;
    // The exception is kept in failure instead of escaping here, so loading ends before the
    // failure is dealt with.
    const std::optional<QString> message = co_await capture(sessionGuard(registry, act()), failure);
    if (self)
        self->setLoading(false);
    // A failure the handler does not take goes on to whoever awaits the press.
    if (failure && !guard_detail::handleRequestFailure(failure, false))
        std::rethrow_exception(failure);
    if (message && self)
        Messenger::show(*message);
}

void FormModel::submit()
{
    spawn(press(), QStringLiteral("form action"));
}

void FormModel::pressLink()
{
    if (!m_loading && m_link)
        m_link();
}

void FormModel::pressSecondary()
{
    if (!m_loading && m_secondary)
        m_secondary();
}

} // namespace ravo
