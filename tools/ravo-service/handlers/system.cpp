// Module "system": version check, configuration, support contacts, FAQ, banners, websites.
#include "api/rpc_router.h"
#include "handlers/handlers.h"

namespace ravo::service {
namespace {

// Compares dotted version texts numerically ("1.10.0" > "1.9.2").
int compareVersions(const QString &left, const QString &right)
{
    // Parts are compared left to right and the first difference decides. A missing part counts as
    // 0, so 1.9 equals 1.9.0. A part that is not a plain number also reads as 0, so 1.9.2-beta
    // compares like 1.9.0.
    const QStringList a = left.split('.');
    const QStringList b = right.split('.');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i].toInt() : 0;
        const int y = i < b.size() ? b[i].toInt() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Null tells the client there is nothing to install: either no offer is stored or the running
// version is at least as new. Running 1.10.0 against an offer of 1.9.2 compares as 1 and gives
// null; 1.9.1 compares as -1 and gets the offer.
QJsonValue checkVersion(RpcCall &call)
{
    const auto &offer = call.store().versionOffer;
    // An absent version becomes an empty text, which skips the comparison, so such a caller gets
    // the offer whenever there is one.
    const QString running = call.queryValue("version").value_or(QString());
    if (!offer || (!running.isEmpty() && compareVersions(running, offer->name) >= 0))
        return QJsonValue();
    return QJsonObject{{"name", offer->name},
                       {"notes", offer->notes},
                       {"uri", offer->uri},
                       {"type", offer->type},
                       {"force", offer->force}};
}

// The keys are the names on the wire and differ from the fields, as pingHost goes out as
// ncPingUrl; renaming a field must leave its key alone.
QJsonValue config(RpcCall &call)
{
    const SiteConfig &site = call.store().site;
    return QJsonObject{{"officialUrl", site.officialUrl},
                       {"websiteEnabled", site.websiteEnabled},
                       {"ncPingUrl", site.pingHost},
                       {"ncDownloadUrl1", site.downloadUrl1},
                       {"ncDownloadUrl2", site.downloadUrl2},
                       {"apis", site.apis},
                       {"secure_url", site.secureUrl}};
}

// The test parameter may be left out, and a valid 1 or 2 does not change the answer; any other
// number is refused.
QJsonValue support(RpcCall &call)
{
    // The diagnose screen calls this with `test` only to see that the service answers.
    if (const auto test = call.optionalInteger("test"); test && (*test < 1 || *test > 2))
        refuse(-400, QStringLiteral("參數格式錯誤: test 應為 1 或 2"));
    const SiteConfig &site = call.store().site;
    return QJsonObject{{"officialUrl", site.officialUrl},
                       {"groupUrl", site.groupUrl},
                       {"email", site.supportEmail},
                       {"onlineEnabled", site.onlineEnabled}};
}

// Entries keep their stored order, and with none stored the answer is an empty array, not null.
QJsonValue helps(RpcCall &call)
{
    QJsonArray list;
    for (const HelpEntry &entry : call.store().helps)
        list.append(QJsonObject{{"q", entry.question}, {"a", entry.answer}});
    return list;
}

QJsonValue ads(RpcCall &call)
{
    QJsonArray list;
    for (const Banner &banner : call.store().banners) {
        // The store holds only the bare image name: "summer" becomes baseUrl followed by
        // /assets/banners/summer.png, so a stored name must not carry its own extension.
        list.append(QJsonObject{{"id", banner.id},
                                {"imageUri", call.context().baseUrl + "/assets/banners/" + banner.image + ".png"},
                                {"uri", banner.uri}});
    }
    return list;
}

QJsonValue websites(RpcCall &call)
{
    QJsonArray list;
    for (const Website &site : call.store().websites) {
        // Node ids are passed on as plain numbers without looking the nodes up, so an id here may
        // have no matching line.
        QJsonArray nodes;
        for (int id : site.nodes)
            nodes.append(id);
        list.append(QJsonObject{{"id", site.id},
                                {"name", site.name},
                                {"nodes", nodes},
                                {"imageUri", call.context().baseUrl + "/assets/sites/" + site.image + ".png"},
                                {"uri", site.uri}});
    }
    return list;
}

} // namespace

// These methods need no session, so a client can call them before signing in. Their handlers
// therefore must not depend on call.user(), and none of them does.
void registerSystemMethods(RpcRouter &router)
{
    const QString m = QStringLiteral("system");
    router.add("v1", m, "check_version", Access::Open, checkVersion);
    router.add("v1", m, "config", Access::Open, config);
    router.add("v1", m, "support", Access::Open, support);
    router.add("v1", m, "helps", Access::Open, helps);
    router.add("v1", m, "ads", Access::Open, ads);
    router.add("v1", m, "websites", Access::Open, websites);
}

} // namespace ravo::service
