/*
 * Builds the support screen's rows from two sources: the contacts that load() fetches or reads
 * back from the store, and conditions kept by other services. load() hands the contacts to
 * publish(), whose contactsChanged is chained to entriesChanged, so views read entries() again.
 * Config and plan changes raise the same signal without a load. The rows are not cached: each call
 * of entries() evaluates the conditions anew.
 */
#include "controllers/support/support_controller.h"

#include "controllers/common/load_operation.h"
#include "controllers/common/screen_load.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "rpc/system.h"
#include "services/service_config.h"
#include "services/setting_service.h"
#include "services/support_contacts.h"
#include "services/user_service.h"
#include "superio/transport.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/url.h"

namespace ravo {

namespace {

// The stored contacts, or none with the failure when they cannot be read.
std::optional<models::SupportInfo> readStored(SettingService &settings, std::exception_ptr &failure)
{
    try {
        // Only the unreadable-store error turns into a missing value; another exception leaves
        // this function and ends the load.
        return SupportContacts(settings).read();
    } catch (const SupportContactsUnreadable &) {
        failure = std::current_exception();
        return std::nullopt;
    }
}

// Addresses the service names are opened only on the web or by mail; anything else could
// start whatever program claims its scheme, so it is copied instead.
bool mayOpenContact(const QString &url)
{
    return isHttpUrl(url) || isMailUrl(url);
}

QString routeUrl(const QString &route)
{
    // The route brings its own leading slash, so "/support/online" ends up with three slashes
    // after the scheme and the host part stays empty.
    return QStringLiteral("ravo://") + route;
}

QVariantMap entry(const char *name, const char *icon, const QString &title, const QString &url,
                  const QString &subtitle = {})
{
    // `copy` is present but empty here, so every row has the same keys whichever helper built it.
    return {{QStringLiteral("name"), QLatin1String(name)}, {QStringLiteral("icon"), QLatin1String(icon)},
            {QStringLiteral("title"), title},             {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("url"), url},                 {QStringLiteral("copy"), QString()}};
}

QVariantMap contactEntry(const char *name, const char *icon, const QString &title, const QString &url,
                         const QString &subtitle = {})
{
    if (mayOpenContact(url))
        return entry(name, icon, title, url, subtitle);
    // A refused address moves from `url` to `copy`, so one of the two is empty in a contact row: a
    // web address gives a filled `url`, an address with some other scheme a filled `copy`.
    QVariantMap copied = entry(name, icon, title, QString(), subtitle);
    copied.insert(QStringLiteral("copy"), url);
    return copied;
}

} // namespace

SupportController::SupportController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    connect(this, &SupportController::contactsChanged, this, &SupportController::entriesChanged);
    followEntryConditions();
}

void SupportController::followEntryConditions()
{
    // Either service may be absent. Its changes are then not followed, and offersNetworkTest()
    // answers false.
    if (auto *config = m_registry.find<ServiceConfig>())
        connect(config, &ServiceConfig::configChanged, this, &SupportController::entriesChanged);
    if (auto *user = m_registry.find<UserService>())
        connect(user, &UserService::plansChanged, this, &SupportController::entriesChanged);
}

bool SupportController::offersNetworkTest() const
{
    const auto *config = m_registry.find<ServiceConfig>();
    const auto *user = m_registry.find<UserService>();
    // Two known addresses are as good as none here: the size must reach 3 before the plan is even
    // looked at.
    if (!config || !user || config->netTestUrls().size() < 3)
        return false;
    const std::optional<models::UserPlan> plan = user->currentPlanWithCache();
    return plan && plan->curPayedUser();
}

QVariantList SupportController::entries() const
{
    // The questions and tickets rows are unconditional, so the list has at least two rows, even
    // before the first load has filled m_contacts.
    QVariantList list;
    list << entry("questions", "help", QStringLiteral("常見問題"), routeUrl(routes::supportQa));
    if (!m_contacts.officialUrl.isEmpty())
        list << contactEntry("website", "language", QStringLiteral("官方網站"), m_contacts.officialUrl);
    if (!m_contacts.groupUrl.isEmpty())
        list << contactEntry("group", "groups", QStringLiteral("官方群組"), m_contacts.groupUrl);
    if (!m_contacts.email.isEmpty())
        list << contactEntry("email", "mail", QStringLiteral("郵件聯繫"), QStringLiteral("mailto:") + m_contacts.email,
                             m_contacts.email);
    if (m_contacts.onlineEnabled)
        list << entry("online", "support_agent", QStringLiteral("在線客服"), routeUrl(QStringLiteral("/support/online")));
    list << entry("tickets", "edit_note", QStringLiteral("問題反饋"), routeUrl(routes::supportTickets));
    if (offersNetworkTest())
        list << entry("networkTest", "medical_services", QStringLiteral("網路檢測"), routeUrl(routes::networkTest));
    return list;
}

void SupportController::publish(models::SupportInfo contacts)
{
    m_contacts = std::move(contacts);
    emit contactsChanged();
}

QCoro::Task<bool> SupportController::load()
{
    // The screen may close while the request runs. What is needed after the wait is therefore
    // taken now: a guarded pointer to this object, and the settings by reference instead of
    // through m_registry.
    const QPointer<SupportController> self(this);
    SettingService &settings = m_registry.get<SettingService>();
    std::exception_ptr serviceFailure;
    std::optional<models::SupportInfo> contacts =
        co_await capture(rpc::SystemProxy(superio::dioOf(m_registry)).support(), serviceFailure);
    // Stays null unless both sources fail. Service answers: the store is not read. Service fails,
    // store is readable: the stored contacts are shown and the load still returns true. Both fail:
    // nothing is published and the exception leaves at the end.
    std::exception_ptr storeFailure;
    if (!contacts) {
        qCWarning(lcApp) << "support contacts unavailable; showing the stored ones";
        contacts = readStored(settings, storeFailure);
    }
    // Published before the write, so the rows do not wait for the store. The pointer is tested
    // again for the write, because the slots run by publish() are outside this function's control.
    if (self && contacts)
        self->publish(*contacts);
    if (self)
        co_await SupportContacts(settings).write(self->m_contacts);
    // Neither the service nor the store: the service's failure is the one to show.
    if (storeFailure)
        std::rethrow_exception(serviceFailure);
    co_return true;
}

LoadOperation *SupportController::startLoad()
{
    return restartLoad(m_operation, m_registry, load(), this);
}

} // namespace ravo
