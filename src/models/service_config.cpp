/*
 * Reads the client configuration with a default for each member, so an empty object is accepted,
 * but a value that is no object or a member of the wrong type still throws.
 */
#include "models/service_config.h"

#include "models/record_reader.h"

namespace ravo::models {

ServiceConfig ServiceConfig::fromJson(const QJsonValue &value, const QString &path)
{
    const RecordReader in(value, path);
    ServiceConfig config;
    config.officialUrl = in.text(u"officialUrl", QString());
    config.websiteEnabled = in.boolean(u"websiteEnabled", false);
    config.ncPingUrl = in.text(u"ncPingUrl", QString());
    config.ncDownloadUrl1 = in.text(u"ncDownloadUrl1", QString());
    config.ncDownloadUrl2 = in.text(u"ncDownloadUrl2", QString());
    config.apis = in.text(u"apis", QString());
    // Stays optional so that absent differs from empty.
    config.secureUrl = in.optionalText(u"secure_url");
    return config;
}

} // namespace ravo::models
