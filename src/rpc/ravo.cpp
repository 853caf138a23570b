/*
 * Builds the query parameters that identify the application, the device and the session on a call.
 * The session comes from one process-wide source that is asked anew for each authenticated query,
 * so a changed answer takes effect with the next call.
 */
#include "rpc/ravo.h"

#include "util/app_info.h"

namespace ravo::rpc {

namespace {
RavoModule::SessionSource &sessionSource()
{
    // Created on first use, so it can also be reached during static initialization in other files.
    static RavoModule::SessionSource source;
    return source;
}
} // namespace

void RavoModule::setSessionSource(SessionSource source)
{
    sessionSource() = std::move(source);
}

QueryParams RavoModule::queryParams(bool auth) const
{
    const AppInfo &app = AppInfo::instance();
    QueryParams query{
        {QStringLiteral("version"), app.version},
        {QStringLiteral("version_code"), app.versionCode},
        {QStringLiteral("os"), app.os},
        {QStringLiteral("os_version"), app.osVersion},
        {QStringLiteral("manufacturer"), app.vendor},
        {QStringLiteral("model"), app.model},
        {QStringLiteral("channel"), QString::number(app.channel)},
        {QStringLiteral("channel_type"), QString::number(app.channelType)},
    };
    // While no udid is known, the unauthenticated UserProxy::udid request goes out without the
    // field.
    if (!app.udid.isEmpty())
        query.append({QStringLiteral("udid"), app.udid});
    else if (auth)
        query.append({QStringLiteral("udid"), QStringLiteral("0")});

    if (auth) {
        // Invoking an empty std::function would throw, hence the test before the call.
        const SessionCredentials session = sessionSource() ? sessionSource()() : SessionCredentials();
        // The token alone decides: id 7 with an empty token is sent as id 0 and token "0".
        const bool signedIn = !session.token.isEmpty();
        query.append({QStringLiteral("id"), signedIn ? QString::number(session.id) : QStringLiteral("0")});
        query.append({QStringLiteral("token"), signedIn ? session.token : QStringLiteral("0")});
    }
    return query;
}

} // namespace ravo::rpc
