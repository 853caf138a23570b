#pragma once
// A payment to make, from `orders.create` and `orders.repay`.
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ravo::models {

struct Payment {
    // hundredths; the plans screen fills in the plan price when absent
    std::optional<qint64> amount;
    // "wechatpay", "alipay", "unionpay" or another
    QString paymentChannel;
    // "h5": a payment page to open; otherwise a QR code to scan
    QString paymentType;
    // used to query the order state
    QString outTradeNo;
    // the payment address and the default QR content
    QString data;
    std::optional<QString> qrData;

    static Payment fromJson(const QJsonValue &value, const QString &path = QStringLiteral("Payment"));
};

} // namespace ravo::models
