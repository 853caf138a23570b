/*
 * Carries a payment through route arguments and back: arguments packs the service's answer into a
 * map, and of unpacks that map into the texts the payment screen shows. The keys are plain strings
 * written out in both functions, so a key renamed in one must be renamed in the other. Reading is
 * lenient, and a missing or mistyped member gives an empty text or a zero amount instead of a
 * failure.
 */
#include "controllers/shop/pay_face.h"

#include "models/payment.h"
#include "util/currency.h"

namespace ravo {

namespace {
QString textOf(const QVariantMap &arguments, const char *key)
{
    const QVariant value = arguments.value(QLatin1String(key));
    // Checks the type first because toString would also convert a number: 5 under "name" reads as
    // empty, not "5".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString scanInstruction(const QString &channel)
{
    if (channel == u"unionpay")
        return QStringLiteral("請使用手機PAY、雲閃付或銀行APP掃碼支付");
    if (channel == u"alipay")
        return QStringLiteral("請使用支付寶掃碼支付");
    if (channel == u"wechatpay")
        return QStringLiteral("請使用微信掃碼支付");
    return QStringLiteral("請掃碼支付");
}

QString appName(const QString &channel)
{
    if (channel == u"wechatpay")
        return QStringLiteral("微信APP");
    if (channel == u"alipay")
        return QStringLiteral("支付寶APP");
    if (channel == u"unionpay")
        return QStringLiteral("雲閃付APP");
    return QStringLiteral("APP");
}
} // namespace

PayFace PayFace::of(const QVariantMap &arguments)
{
    PayFace face;
    face.name = textOf(arguments, "name");
    // toLongLong clears the flag for a missing or unconvertible value, and the amount is then
    // shown as 0.
    bool isNumber = false;
    const qint64 amount = arguments.value(QStringLiteral("amount")).toLongLong(&isNumber);
    face.amountText = toCurrency(isNumber ? amount : 0);
    face.outTradeNo = textOf(arguments, "outTradeNo");
    face.address = textOf(arguments, "data");
    const QVariant qrData = arguments.value(QStringLiteral("qrData"));
    // The address stands in only when qrData is absent or null. A qrData of another type is
    // present, so it reads as empty.
    face.qrText = qrData.isValid() && !qrData.isNull() ? textOf(arguments, "qrData") : face.address;
    face.paymentPage = textOf(arguments, "paymentType") == u"h5";
    const QString channel = textOf(arguments, "paymentChannel");
    if (face.paymentPage) {
        face.instruction = QStringLiteral("請在瀏覽器或APP中完成支付");
        // "alipay" gives "使用支付寶APP付款"; an unknown channel gives "使用APP付款".
        face.appButtonText = QStringLiteral("使用") + appName(channel) + QStringLiteral("付款");
    } else {
        face.instruction = scanInstruction(channel);
    }
    return face;
}

QVariantMap PayFace::arguments(const models::Payment &payment, const QString &name, qint64 fallbackAmount)
{
    QVariantMap arguments{{QStringLiteral("name"), name},
                          {QStringLiteral("amount"), payment.amount.value_or(fallbackAmount)},
                          {QStringLiteral("paymentChannel"), payment.paymentChannel},
                          {QStringLiteral("paymentType"), payment.paymentType},
                          {QStringLiteral("outTradeNo"), payment.outTradeNo},
                          {QStringLiteral("data"), payment.data}};
    // Left out when the service gave none, which is what makes of fall back to the address.
    if (payment.qrData)
        arguments.insert(QStringLiteral("qrData"), *payment.qrData);
    return arguments;
}

} // namespace ravo
