#include "models/order.h"

#include "models/record_reader.h"

#include <QStringList>

namespace ravo::models {

namespace {
const QStringList &stateLabels()
{
    // Position is the state number: 0 has an empty label, 1 is 支付中 and 4 is 已退款.
    static const QStringList labels{QString(), QStringLiteral("支付中"), QStringLiteral("已支付"),
                                    QStringLiteral("已取消"), QStringLiteral("已退款")};
    return labels;
}
} // namespace

Order Order::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Order order;
    order.m_id = in.integer<qint64>(u"id");
    order.m_name = in.text(u"name");
    order.m_amount = in.integer<qint64>(u"amount");
    order.m_createdAt = in.dateTime(u"createdAt");
    // A state this version does not know is still an order: it shows in the full list only.
    order.m_state = in.integer(u"state");
    in.integer(u"type"); // not kept, but part of every order
    return order;
}

QString Order::stateString() const
{
    return stateLabels().value(m_state); // empty for a state without a text
}

} // namespace ravo::models
