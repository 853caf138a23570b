#pragma once
// What the service configures for every screen: the official site, whether website
// shortcuts are offered, the network test's addresses and the plan comparison. Loaded by
// the home frame at each start; the menu, the shop, the support and network test screens
// read it here.
#include "models/plan_comparison.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace ravo {

class RavoDio;
class SettingService;

class ServiceConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString officialUrl READ officialUrl NOTIFY configChanged)
    Q_PROPERTY(bool websiteEnabled READ websiteEnabled NOTIFY configChanged)
    Q_PROPERTY(QStringList netTestUrls READ netTestUrls NOTIFY configChanged)
    Q_PROPERTY(QVariantList planCompare READ planCompareList NOTIFY planCompareChanged)
public:
    ServiceConfig(SettingService &settings, RavoDio &dio, QObject *parent = nullptr);

    QString officialUrl() const { return m_officialUrl; }
    bool websiteEnabled() const { return m_websiteEnabled; }
    QStringList netTestUrls() const { return m_netTestUrls; }
    const models::PlanComparison &planCompare() const { return m_planCompare; }

    // The configuration (the API addresses it names handed to the transport), then the
    // support contacts; throws when the support answer cannot be had.
    QCoro::Task<> load();
    // The plan comparison rows, kept when they arrive.
    QCoro::Task<> loadPlanCompare();

signals:
    void configChanged();
    void planCompareChanged();

private:
    QCoro::Task<> loadConfig();
    QCoro::Task<> applyConfig();
    QCoro::Task<> loadSupport();
    QVariantList planCompareList() const;

    SettingService &m_settings;
    RavoDio &m_dio;
    QString m_officialUrl;
    bool m_websiteEnabled = false;
    QStringList m_netTestUrls;
    models::PlanComparison m_planCompare;
};

} // namespace ravo
