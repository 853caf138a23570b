/*
 * Shows timed notices and alert dialogs with the help of a registered DialogHost. A notice is
 * state in the Messenger: showMessage fills it, starts the timer and emits changed, and hide,
 * called by the timer or by triggerAction, clears the visible flag and emits again. Alert dialogs
 * go to the host instead: AppAlertDialog::show builds a model, opens it and waits for the result.
 * Without a registered host no new notice or dialog appears.
 */
#include "util/messenger.h"

#include <QPointer>

namespace ravo {

namespace {
// Not owned and not tracked: whoever registers a host must replace it or set null before
// destroying it.
DialogHost *currentHost = nullptr;
// Becomes null by itself when the messenger is destroyed, after which the next one constructed
// takes its place.
QPointer<Messenger> currentMessenger;

const QString defaultOkLabel = QStringLiteral("確定");
const QString defaultCancelLabel = QStringLiteral("取消");

QVariant dialogResult(std::optional<bool> result)
{
    return result ? QVariant(*result) : QVariant();
}

bool anyDialog(const std::optional<QString> &)
{
    return true;
}
} // namespace

DialogHost *DialogHost::current()
{
    return currentHost;
}

void DialogHost::setCurrent(DialogHost *host)
{
    currentHost = host;
}

Messenger::Messenger(QString diagnoseRoute, QObject *parent) : QObject(parent), m_diagnoseRoute(std::move(diagnoseRoute))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Messenger::hide);
    if (!currentMessenger)
        currentMessenger = this;
}

Messenger::~Messenger() = default;

Messenger *Messenger::instance()
{
    return currentMessenger;
}

void Messenger::show(const QString &text)
{
    if (Messenger *messenger = instance())
        messenger->showMessage(text);
}

void Messenger::showNetworkError()
{
    Messenger *messenger = instance();
    DialogHost *host = DialogHost::current();
    if (!messenger || !host)
        return;
    // The diagnose screen (or one of its sub-routes) is what the notice would offer.
    const QString name = host->currentName().value_or(QString());
    if (name.startsWith(messenger->m_diagnoseRoute))
        return;
    messenger->showMessage(networkErrorText, networkErrorDuration, diagnoseLabel, messenger->m_diagnoseRoute);
}

void Messenger::showServiceError()
{
    show(serviceErrorText);
}

void Messenger::showMessage(const QString &text, std::chrono::milliseconds duration, const QString &actionLabel,
                            const QString &actionRoute)
{
    const DialogHost *host = DialogHost::current();
    if (!host || !host->hasScreen())
        return;
    m_visible = true;
    m_text = text;
    m_actionLabel = actionLabel;
    m_actionRoute = actionRoute;
    m_duration = duration;
    // Rises with every message, so the same text shown twice in a row can be told apart.
    ++m_serial;
    // Starting a running timer restarts it, so a new message gets its full duration.
    m_timer.start(duration);
    emit changed();
}

void Messenger::hide()
{
    m_timer.stop();
    if (!m_visible)
        return;
    m_visible = false;
    emit changed();
}

void Messenger::triggerAction()
{
    // Copied first: hide() emits changed, and a handler that shows another message would overwrite
    // the route.
    const QString route = m_actionRoute;
    hide();
    if (DialogHost *host = DialogHost::current(); host && !route.isEmpty())
        host->openRoute(route);
}

QRectF AlertDialogModel::paddingRect() const
{
    const QMarginsF margins = m_padding.value_or(QMarginsF());
    // Carries four margins, not a rectangle: width holds the right margin and height the bottom
    // one.
    return QRectF(margins.left(), margins.top(), margins.right(), margins.bottom());
}

void AlertDialogModel::ok()
{
    // A callback replaces the default close, so the dialog stays open unless the callback closes
    // it.
    if (m_onOk) {
        m_onOk();
        return;
    }
    if (DialogHost *host = DialogHost::current())
        host->closeDialog(this, true);
}

void AlertDialogModel::cancel()
{
    if (m_onCancel) {
        m_onCancel();
        return;
    }
    if (DialogHost *host = DialogHost::current())
        host->closeDialog(this, false);
}

void AppAlertDialog::closeAll()
{
    if (DialogHost *host = DialogHost::current()) {
        while (host->closeTopDialog(anyDialog, {})) {
        }
    }
}

QCoro::Task<std::optional<bool>> AppAlertDialog::show(QString content, Options options)
{
    DialogHost *host = DialogHost::current();
    if (!host || !host->hasScreen())
        co_return std::nullopt;
    const std::optional<QString> name = options.title;
    if (options.reuse && name && host->currentName() == name)
        co_return std::nullopt;

    // An untitled dialog clears every dialog; a titled one replaces those of its title.
    if (name) {
        // Repeats as long as the host closes a top dialog of this title; the test sees the top
        // name only.
        while (host->closeTopDialog([&](const std::optional<QString> &top) { return top == name; }, {})) {
        }
    } else {
        closeAll();
    }

    auto model = std::make_unique<AlertDialogModel>();
    model->m_title = options.title;
    model->m_text = std::move(content);
    model->m_contentComponent = options.contentComponent;
    model->m_contentProperties = options.contentProperties;
    // The confirm button is left out only when the caller asked for a cancel-only dialog.
    model->m_hasOk = options.onOk || options.okLabel || (!options.onCancel && !options.cancelLabel);
    model->m_okLabel = options.okLabel.value_or(defaultOkLabel);
    model->m_cancelLabel = options.cancelLabel.value_or(defaultCancelLabel);
    model->m_padding = options.padding;
    model->m_onOk = std::move(options.onOk);
    model->m_onCancel = std::move(options.onCancel);

    // The model lives until the route is gone, even if the caller stops waiting.
    QPointer<AlertDialogModel> payload = model.release();
    const QVariant result =
        co_await host->openDialog(name, QStringLiteral("AppAlertDialog"), payload.data(), options.dismissible);
    // The pointer is null if the model was destroyed during the wait. deleteLater is used because
    // the wait may resume while the model's own ok() or cancel() is still running.
    if (payload)
        payload->deleteLater();
    // An invalid result means the dialog ended without an answer, which is kept apart from a false
    // one.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

QCoro::Task<std::optional<bool>> AppAlertDialog::show(QString content)
{
    return show(std::move(content), Options());
}

std::optional<QString> AppAlertDialog::currentDialogName()
{
    const DialogHost *host = DialogHost::current();
    return host ? host->currentName() : std::nullopt;
}

bool AppAlertDialog::isDialogOpen(const QString &name)
{
    // Looks only at the current name, so a dialog covered by one of another name counts as not
    // open.
    return currentDialogName() == name;
}

void AppAlertDialog::closeTop(std::optional<bool> result)
{
    if (DialogHost *host = DialogHost::current())
        host->closeTopDialog(anyDialog, dialogResult(result));
}

} // namespace ravo
