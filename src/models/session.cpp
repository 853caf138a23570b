/*
 * Reads a granted session, for which only the token is required; an empty token string still
 * passes, since just its JSON type is checked.
 */
#include "models/session.h"

#include "models/record_reader.h"

namespace ravo::models {

Session Session::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    Session session;
    session.token = in.text(u"token");
    session.id = in.optionalInteger<qint64>(u"id");
    session.isNew = in.integer(u"isNew", 0);
    return session;
}

} // namespace ravo::models
