/*
 * Fetches the banners once the component is complete and then on a timer while active. Both paths
 * spawn refresh, which passes the result to show, and that publishes the list only when it
 * differs.
 */
#include "controllers/connect/banner_feed.h"

#include "core/qml_registry.h"
#include "rpc/system.h"
#include "superio/transport.h"
#include "util/spawn.h"

namespace ravo {

// The registry is looked up at each fetch, not here, where the object is still being built.
BannerFeed::BannerFeed(QObject *parent)
    : BannerFeed([this] { return rpc::SystemProxy(superio::dioOf(registryOf(this))).ads(); }, defaultInterval, parent)
{
}

BannerFeed::BannerFeed(FetchAds fetch, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { spawn(refresh(), QStringLiteral("refresh the banners")); });
}

void BannerFeed::componentComplete()
{
    m_complete = true;
    // An earlier setActive only recorded the flag, so the timer start it held back happens here.
    // The first fetch below does not depend on the flag.
    if (m_active)
        m_timer.start();
    spawn(refresh(), QStringLiteral("fetch the banners"));
}

void BannerFeed::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        m_timer.stop();
    else if (m_complete)
        m_timer.start();
    emit activeChanged();
}

QCoro::Task<> BannerFeed::refresh()
{
    return forOwner(this, m_fetch(), &BannerFeed::show);
}

void BannerFeed::show(QList<models::Banner> banners)
{
    // Same entries (id, picture, target) in the same order: the carousel keeps its page.
    if (banners == m_banners)
        return;
    m_banners = std::move(banners);
    ++m_generation;
    emit bannersChanged();
}

QVariantList BannerFeed::bannerList() const
{
    QVariantList list;
    for (const models::Banner &banner : m_banners)
        list << QVariantMap{{QStringLiteral("id"), banner.id()},
                            {QStringLiteral("imageUri"), banner.imageUri()},
                            {QStringLiteral("uri"), banner.uri()}};
    return list;
}

} // namespace ravo
