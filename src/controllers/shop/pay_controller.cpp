#include "controllers/shop/pay_controller.h"

#include "core/registry.h"
#include "core/route_names.h"
#include "http/transport_error.h"
#include "models/jrpc_error.h"
#include "models/order.h"
#include "rpc/order.h"
#include "services/app_lifecycle.h"
#include "services/links.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/messenger.h"
#include "util/spawn.h"
#include "util/url.h"

namespace ravo {

namespace {

bool isHome(const RouteEntry &entry)
{
    return entry.name() == routes::home;
}

// "支付成功": every other dialog goes first. "查看套餐" leaves the user plans over home,
// "確定" home alone, so back from there never returns to the payment or the shop.
QCoro::Task<> showPaid(Registry &registry)
{
    AppAlertDialog::closeAll();
    AppAlertDialog::Options options;
    options.title = PayController::paidTitle;
    options.cancelLabel = QStringLiteral("查看套餐");
    options.okLabel = QStringLiteral("確定");
    const auto answer = co_await AppAlertDialog::show(QStringLiteral("為防止您的帳號丟失，請妥善保管好您的付款憑證"),
                                                      std::move(options));
    if (!answer)
        co_return;
    auto &navigator = registry.get<Navigator>();
    navigator.popUntil(isHome);
    if (*answer == false)
        spawn(navigator.open(routes::personalPlans), QStringLiteral("user plans"));
}

// "訂單支付遇到問題？" with the one button "查看訂單"; a tap outside only closes it.
QCoro::Task<> showPending(Registry &registry)
{
    AppAlertDialog::closeAll();
    AppAlertDialog::Options options;
    options.title = PayController::pendingTitle;
    options.cancelLabel = QStringLiteral("查看訂單"); // a cancel-only dialog: one button
    const auto answer =
        co_await AppAlertDialog::show(QStringLiteral("請確認是否支付成功或者稍後在訂單紀錄裏查看訂單狀態"), std::move(options));
    if (answer == false)
        spawn(registry.get<Navigator>().open(routes::personalOrders), QStringLiteral("orders"));
}

} // namespace

PayController::PayController(Registry &registry, PayFace face, std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent), m_registry(registry), m_face(std::move(face))
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, [this] { spawn(quietCheck(false), QStringLiteral("payment poll")); });
}

PayController::~PayController() = default;

std::unique_ptr<PayController> PayController::forRoute(Registry &registry, const RouteEntry &entry)
{
    const auto *polling = registry.find<PaymentPolling>();
    auto controller = std::make_unique<PayController>(registry, PayFace::of(entry.arguments()),
                                                      polling ? polling->interval : defaultPollInterval);
    controller->start();
    return controller;
}

void PayController::start()
{
    if (m_face.paymentPage)
        openPayment();
    startPolling();
    if (auto *lifecycle = m_registry.find<AppLifecycle>()) {
        connect(lifecycle, &AppLifecycle::paused, this, &PayController::pause);
        connect(lifecycle, &AppLifecycle::resumed, this, &PayController::resume);
    }
}

void PayController::openPayment()
{
    // The address comes from the service: a local file, a script or inline data is never
    // handed on, like an address nothing can open. The QR code stays.
    if (auto *links = m_registry.find<Links>())
        links->open(m_face.address, LinkScope::payment);
}

void PayController::showQrCode()
{
    QCoro::Task<QVariant> shown =
        m_registry.get<Navigator>().openDialog(std::nullopt, QStringLiteral("QrCodeDialog"), this);
    spawn(std::move(shown), QStringLiteral("QR code"));
}

void PayController::checkPaid()
{
    spawn(quietCheck(true), QStringLiteral("payment check"));
}

QCoro::Task<bool> PayController::check(bool force)
{
    const QPointer<PayController> self(this);
    Registry &registry = m_registry;
    const QString tradeNo = m_face.outTradeNo;
    int state = -1;
    try {
        state = co_await rpc::OrderProxy(superio::dioOf(m_registry)).query(tradeNo, force);
    } catch (const JrpcError &) {
        state = -1; // a refusal: not paid yet
    }
    if (state != int(models::OrderState::paid)) {
        if (self && force)
            spawn(showPending(registry), QStringLiteral("payment pending"));
        co_return false;
    }
    try {
        co_await registry.get<UserService>().updatePlans(true);
    } catch (const JrpcError &) {
        // The plan shows on the next refresh; the payment went through all the same.
    } catch (const http::TransportError &) {
    }
    if (self) {
        self->m_paid = true;
        self->stopPolling();
        spawn(showPaid(registry), QStringLiteral("payment done"));
    }
    co_return true;
}

QCoro::Task<> PayController::quietCheck(bool force)
{
    try {
        co_await check(force);
    } catch (const http::TransportError &) {
        // No answer, no message: the timer (if any) asks again, the user may check again.
    }
}

void PayController::pause()
{
    stopPolling();
}

void PayController::resume()
{
    if (!m_paid)
        spawn(resumeCheck(), QStringLiteral("payment resume check"));
}

QCoro::Task<> PayController::resumeCheck()
{
    const QPointer<PayController> self(this);
    bool paid = false;
    try {
        paid = co_await check(false);
    } catch (const http::TransportError &) {
        co_return; // stays stopped; "已完成付款" still asks
    }
    if (!paid && self && !self->m_paid)
        self->startPolling();
}

void PayController::startPolling()
{
    m_poll.start();
    emit pollingChanged();
}

void PayController::stopPolling()
{
    if (!m_poll.isActive())
        return;
    m_poll.stop();
    emit pollingChanged();
}

bool PayController::interceptBack()
{
    spawn(confirmLeave(), QStringLiteral("leave payment"));
    return true;
}

QCoro::Task<> PayController::confirmLeave()
{
    const QPointer<PayController> self(this);
    AppAlertDialog::Options options;
    options.title = leaveTitle;
    const auto answer =
        co_await AppAlertDialog::show(QStringLiteral("若已完成支付，退出此界面並不影響支付結果"), std::move(options));
    if (answer == true && self)
        m_registry.get<Navigator>().removePageOf(self);
}

} // namespace ravo
