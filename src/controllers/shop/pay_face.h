#pragma once
// What the payment screen shows of an order's payment: read once from the route's
// arguments (the answer of orders.create / orders.repay, named by the caller).
#include <QString>
#include <QVariantMap>

namespace ravo {

namespace models {
struct Payment;
}

struct PayFace
{
    QString name;
    QString amountText;
    QString outTradeNo;
    // The payment address, opened for a payment page and the QR content's fallback.
    QString address;
    QString qrText;
    bool paymentPage = false; // "h5": a page to open rather than a code to scan
    QString instruction;
    // "使用<app>付款" on a payment page; empty for a code to scan.
    QString appButtonText;

    // Members of the wrong type read as empty; a missing amount as 0.
    static PayFace of(const QVariantMap &arguments);
    // The route arguments for a payment: the service's answer named `name`, with
    // `fallbackAmount` standing in for an amount the service left out.
    static QVariantMap arguments(const models::Payment &payment, const QString &name, qint64 fallbackAmount);
};

} // namespace ravo
