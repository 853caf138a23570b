#include "models/ticket_resp.h"

#include "models/record_reader.h"

namespace ravo::models {

TicketResp TicketResp::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    TicketResp resp;
    resp.m_type = in.integer(u"type");
    resp.m_content = in.text(u"content");
    resp.m_createdAt = in.text(u"createdAt");
    in.integer<qint64>(u"id"); // not kept, but part of every message
    return resp;
}

} // namespace ravo::models
