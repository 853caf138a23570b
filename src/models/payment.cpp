/*
 * Copies a service reply into a Payment, where a missing or mistyped required text throws. The
 * channel and type strings are not compared with any known values.
 */
#include "models/payment.h"

#include "models/record_reader.h"

namespace ravo::models {

Payment Payment::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Payment payment;
    payment.amount = in.optionalInteger<qint64>(u"amount");
    payment.paymentChannel = in.text(u"paymentChannel");
    payment.paymentType = in.text(u"paymentType");
    payment.outTradeNo = in.text(u"outTradeNo");
    payment.data = in.text(u"data");
    // None here means no separate QR content was sent.
    payment.qrData = in.optionalText(u"qrData");
    return payment;
}

} // namespace ravo::models
