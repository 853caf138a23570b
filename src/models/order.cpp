#include "models/order.h"

#include "models/record_reader.h"

#include <QStringList>

namespace ravo::models {

namespace {
const QStringList &stateLabels()
{
    static const QStringList labels{QString(), QStringLiteral("支付中"), QStringLiteral("已支付"),
                                    QStringLiteral("已取消"), QStringLiteral("已退款")};
    return labels;
}
} // namespace

Order Order::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Order order;
    order._id = in.integer<qint64>(u"id");
    order._name = in.text(u"name");
    order._amount = in.integer<qint64>(u"amount");
    order._createdAt = in.dateTime(u"createdAt");
    order._state = in.integer(u"state");
    if (order._state < 0 || order._state >= stateLabels().size())
        RecordReader::reject(in.memberPath(u"state"), QStringLiteral("is not an order state"));
    in.integer(u"type"); // not kept, but part of every order
    return order;
}

QString Order::stateString() const
{
    return stateLabels().value(_state);
}

} // namespace ravo::models
