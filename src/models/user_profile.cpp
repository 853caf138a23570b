/*
 * Fills a profile from one JSON value, field by field, through a single RecordReader that also
 * gets the path; how absent or mistyped members are treated is left to that reader.
 */
#include "models/user_profile.h"

#include "models/record_reader.h"

namespace ravo::models {

UserProfile UserProfile::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    UserProfile profile;
    profile.username = in.optionalText(u"username");
    profile.email = in.optionalText(u"email");
    profile.inviteCode = in.optionalText(u"inviteCode");
    profile.inviterCode = in.optionalText(u"inviterCode");
    profile.passwordSet = in.optionalBoolean(u"passwordSet");
    profile.level = in.optionalInteger(u"level");
    return profile;
}

} // namespace ravo::models
