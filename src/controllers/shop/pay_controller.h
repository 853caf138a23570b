#pragma once
// Behind the payment screen (/pay): the order's payment read once from the route, the
// payment address opened, and the order's state asked for on a timer, on coming back to the
// foreground and when the user says they have paid, until it is paid.
#include "controllers/shop/pay_face.h"
#include "core/navigator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>

namespace ravo {

class Registry;

// The payment screen's polling period; a test registers a shorter one.
class PaymentPolling : public QObject
{
    Q_OBJECT
public:
    explicit PaymentPolling(std::chrono::milliseconds interval, QObject *parent = nullptr)
        : QObject(parent), interval(interval)
    {
    }
    const std::chrono::milliseconds interval;
};

class PayController : public QObject, public BackInterceptor
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("bound to the /pay route")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString amount READ amount CONSTANT)
    Q_PROPERTY(QString qrText READ qrText CONSTANT)
    Q_PROPERTY(QString instruction READ instruction CONSTANT)
    Q_PROPERTY(QString appButtonText READ appButtonText CONSTANT)
    Q_PROPERTY(bool paymentPage READ paymentPage CONSTANT)
    Q_PROPERTY(bool polling READ polling NOTIFY pollingChanged)
public:
    static constexpr std::chrono::milliseconds defaultPollInterval = std::chrono::seconds(30);
    static inline const QString paidTitle = QStringLiteral("支付成功");
    static inline const QString pendingTitle = QStringLiteral("訂單支付遇到問題？");
    static inline const QString leaveTitle = QStringLiteral("退出支付嗎?");

    PayController(Registry &registry, PayFace face, std::chrono::milliseconds pollInterval = defaultPollInterval,
                  QObject *parent = nullptr);
    ~PayController() override;
    // Reads the route's arguments and starts.
    static std::unique_ptr<PayController> forRoute(Registry &registry, const RouteEntry &entry);

    const PayFace &face() const { return m_face; }
    QString name() const { return m_face.name; }
    QString amount() const { return m_face.amountText; }
    QString qrText() const { return m_face.qrText; }
    QString instruction() const { return m_face.instruction; }
    QString appButtonText() const { return m_face.appButtonText; }
    bool paymentPage() const { return m_face.paymentPage; }
    bool polling() const { return m_poll.isActive(); }

    // A payment page opens at once; the polling starts and follows the app's pause and resume.
    void start();
    // The payment address through the shared opener; only web pages and payment apps.
    Q_INVOKABLE void openPayment();
    // The code full screen on a plain dialog; a tap closes it.
    Q_INVOKABLE void showQrCode();
    // "已完成付款": a check the user asked for.
    Q_INVOKABLE void checkPaid();

    // One order check: true when the order is paid (the user's plans refreshed, the
    // completed dialog shown, polling over). Not paid: false, and for a check the user
    // asked for (`force`) the pending dialog. A service refusal counts as not paid; a
    // transport failure passes on.
    QCoro::Task<bool> check(bool force);
    void pause();
    void resume();

    // The back action asks "退出支付嗎?" first.
    bool interceptBack() override;

signals:
    void pollingChanged();

private:
    void startPolling();
    void stopPolling();
    QCoro::Task<> quietCheck(bool force);
    QCoro::Task<> resumeCheck();
    QCoro::Task<> confirmLeave();

    Registry &m_registry;
    const PayFace m_face;
    QTimer m_poll;
    bool m_paid = false;
};

} // namespace ravo
