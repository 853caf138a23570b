/*
 * Adds the sending of a code to the form. send spawns pressSend, which starts the countdown, asks
 * for the focus on the code input and awaits sendCode. Countdown and form changes both feed
 * sendStateChanged, because whether the link is active depends on both.
 */
#include "controllers/common/vcode_form_model.h"

#include "util/capture.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <QPointer>

namespace ravo {

namespace {
void logUnsent(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        qCInfo(lcApp) << "the verification code was not sent:" << e.what();
    } catch (...) {
        qCInfo(lcApp) << "the verification code was not sent";
    }
}
} // namespace

VcodeFormModel::VcodeFormModel(Registry &registry, QObject *parent) : FormModel(registry, parent)
{
    connect(&m_countdown, &Countdown::remainingChanged, this, &VcodeFormModel::sendStateChanged);
    connect(this, &FormModel::stateChanged, this, &VcodeFormModel::sendStateChanged);
}

FormField *VcodeFormModel::addCodeField(FormField::Spec spec)
{
    // Kept apart from fields(), so firstGroupValid() ignores it and the link can act before a code
    // is typed.
    auto *field = new FormField(std::move(spec), this);
    m_codeFields.append(field);
    connect(field, &FormField::textChanged, this, [this] { inputEdited(); });
    return field;
}

void VcodeFormModel::inputEdited()
{
    // Updated before the base call, whose stateChanged makes QML read primaryEnabled again.
    m_codeValid = std::all_of(m_codeFields.begin(), m_codeFields.end(), [](FormField *f) { return f->isValid(); });
    FormModel::inputEdited();
}

QString VcodeFormModel::helpText() const
{
    // The send link follows the last line's trailing space.
    return QStringLiteral("驗證碼沒收到？\n1、可能被您的郵箱攔截，請檢查您的垃圾郵件\n2、點擊這裡 ");
}

QString VcodeFormModel::sendLabel() const
{
    // With 42 steps left the label reads "42s".
    if (m_countdown.running())
        return QString::number(m_countdown.remaining()) + u's';
    return m_sent ? resendText : sendText;
}

bool VcodeFormModel::sendActive() const
{
    return !loading() && !m_countdown.running() && firstGroupValid();
}

void VcodeFormModel::setCountdownStep(int milliseconds)
{
    // At least 1 ms, as a zero interval would fire on every pass of the event loop.
    m_countdown.setStep(std::chrono::milliseconds(std::max(milliseconds, 1)));
    emit sendStateChanged();
}

QCoro::Task<> VcodeFormModel::pressSend()
{
    if (!sendActive())
        co_return;
    m_sent = true;
    // Started before sendCode is awaited: sendActive() is false from here, so a second press
    // returns early.
    m_countdown.start(kCountdownSeconds);
    emit codeFocusRequested();

    QPointer<VcodeFormModel> self(this);
    std::exception_ptr failure;
    const std::optional<QString> message = co_await capture(sendCode(), failure);
    if (failure) {
        // The user sees the countdown and may try again once it ends.
        logUnsent(failure);
        co_return;
    }
    if (message && self) {
        Messenger::show(*message);
        // Frees the link at once; it now shows resendText, since m_sent stays true.
        self->m_countdown.stop();
    }
}

void VcodeFormModel::send()
{
    spawn(pressSend(), QStringLiteral("send code"));
}

} // namespace ravo
