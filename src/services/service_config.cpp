/*
 * Fetches the service's configuration, hands the API addresses in it to the transport, then
 * fetches the support contacts and stores them. The configuration goes first because it can change
 * the addresses the support request uses. Its failure ends in loadConfig with the stored official
 * address as fallback, while a support failure reaches the caller of load. The plan comparison is
 * loaded on its own.
 */
#include "services/service_config.h"

#include "http/transport_error.h"
#include "models/service_config.h"
#include "models/support_info.h"
#include "rpc/plan.h"
#include "rpc/system.h"
#include "services/support_contacts.h"
#include "superio/ravo_dio.h"
#include "util/capture.h"
#include "util/logger.h"
#include "util/url.h"

#include <QCoroTimer>
#include <QPointer>

namespace ravo {

namespace {
// A null pointer, as after a successful call, gives false, which is what ends the retry loop in
// loadSupport.
bool isTransportFailure(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const http::TransportError &) {
        return true;
    } catch (...) {
    }
    return false;
}
} // namespace

ServiceConfig::ServiceConfig(SettingService &settings, RavoDio &dio, QObject *parent)
    : QObject(parent), m_settings(settings), m_dio(dio)
{
}

QVariantList ServiceConfig::planCompareList() const
{
    QVariantList rows;
    // Each row is wrapped as a single element, so QML gets a list of string lists.
    for (const QStringList &row : m_planCompare)
        rows.append(QVariant(row));
    return rows;
}

QCoro::Task<> ServiceConfig::load()
{
    // The object may be destroyed while a step is suspended, so the guarded pointer is checked
    // before the members are used again.
    QPointer<ServiceConfig> self(this);
    co_await loadConfig();
    if (!self)
        co_return;
    co_await SupportContacts(m_settings).writeOfficialUrl(m_officialUrl);
    if (self)
        co_await loadSupport();
}

QCoro::Task<> ServiceConfig::loadConfig()
{
    std::exception_ptr failure;
    co_await capture(applyConfig(), failure);
    if (failure) {
        // Unreachable now: the address learnt last time still serves the menu.
        qCWarning(lcApp) << "service configuration unavailable";
        m_officialUrl = SupportContacts(m_settings).officialUrl().value_or(QString());
        emit configChanged();
    }
}

QCoro::Task<> ServiceConfig::applyConfig()
{
    const models::ServiceConfig config = co_await rpc::SystemProxy(m_dio).config();
    m_officialUrl = config.officialUrl;
    m_websiteEnabled = config.websiteEnabled;
    m_netTestUrls.clear();
    // Empty addresses are left out, so the list ends with zero to three entries, in this order.
    for (const QString &url : {config.ncPingUrl, config.ncDownloadUrl1, config.ncDownloadUrl2}) {
        if (!url.isEmpty())
            m_netTestUrls.append(url);
    }
    // Announced before the awaits below, so screens need not wait for the address update and test.
    emit configChanged();
    const QStringList apis = RavoDio::fromFirstHttpUrl(config.apis.split(QLatin1Char(' ')));
    const std::optional<QString> secureUrl =
        config.secureUrl && isSecureUrl(*config.secureUrl) ? config.secureUrl : std::nullopt;
    co_await m_dio.updateApis(apis, secureUrl);
    co_await m_dio.forceTest();
}

QCoro::Task<> ServiceConfig::loadSupport()
{
    SupportContacts contacts(m_settings);
    std::optional<models::SupportInfo> support;
    std::exception_ptr failure;
    // The second try happens only after a transport failure in the first: attempt 0 fails, the
    // transport is reset, 100 ms pass, attempt 1 runs. Success or another kind of failure breaks
    // out at once.
    for (int attempt = 0; attempt < 2 && !support; ++attempt) {
        // Cleared each round, so the first failure is not rethrown after a second try that
        // succeeds.
        failure = nullptr;
        support = co_await capture(rpc::SystemProxy(m_dio).support(), failure);
        if (!isTransportFailure(failure))
            break;
        if (attempt == 0) {
            // The chosen address may be the trouble: back to the built-in ones, once.
            co_await m_dio.reset();
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
    }
    if (failure) {
        co_await contacts.dropPlainGroupUrl();
        std::rethrow_exception(failure);
    }
    co_await contacts.writeGroupAndEmail(support->groupUrl, support->email);
}

QCoro::Task<> ServiceConfig::loadPlanCompare()
{
    QPointer<ServiceConfig> self(this);
    models::PlanComparison rows = co_await rpc::PlanProxy(m_dio).compare();
    if (!self)
        co_return;
    // A failed request throws before this point, so the earlier rows stay.
    m_planCompare = std::move(rows);
    emit planCompareChanged();
}

} // namespace ravo
