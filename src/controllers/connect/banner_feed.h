#pragma once
// The carousel's banners: fetched when the carousel appears and every 300 s while it
// exists. An answer equal to what is shown changes nothing; a different one replaces the
// banners and restarts the carousel at its first page. A failed fetch keeps the banners.
#include "models/banner.h"

#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>

#include <chrono>
#include <functional>

namespace ravo {

class BannerFeed : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList banners READ bannerList NOTIFY bannersChanged)
    // Counts replacements: the carousel is rebuilt whenever it moves.
    Q_PROPERTY(int generation READ generation NOTIFY bannersChanged)
    // False while the carousel is hidden: the refresh timer waits until it shows again.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    using FetchAds = std::function<QCoro::Task<QList<models::Banner>>()>;
    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::seconds(300);

    // For QML: system.ads every 300 s.
    explicit BannerFeed(QObject *parent = nullptr);
    BannerFeed(FetchAds fetch, std::chrono::milliseconds interval, QObject *parent = nullptr);

    const QList<models::Banner> &banners() const { return m_banners; }
    int generation() const { return m_generation; }
    bool active() const { return m_active; }
    void setActive(bool active);

    void classBegin() override {}
    // The carousel exists: fetch now, then on every tick.
    void componentComplete() override;
    // A failed fetch keeps the banners and passes on.
    QCoro::Task<> refresh();

signals:
    void bannersChanged();
    void activeChanged();

private:
    QVariantList bannerList() const;
    void show(QList<models::Banner> banners);

    FetchAds m_fetch;
    QList<models::Banner> m_banners;
    int m_generation = 0;
    QTimer m_timer;
    bool m_active = true;
    bool m_complete = false;
};

} // namespace ravo
