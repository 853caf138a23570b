/*
 * Answers picture requests with striped PNGs drawn on demand. serve first matches the path against
 * a fixed pattern and returns 404 for anything else, then looks in _cache under the full path and
 * draws the picture only on a miss. The folder decides the size and the name decides the colours,
 * through coloursFor.
 */
#include "web/static_assets.h"

#include "web/png_image.h"

#include <QRegularExpression>
#include <QSize>

namespace ravo::service {
namespace {

QList<quint32> coloursFor(const QByteArray &name)
{
    static const QHash<QByteArray, QList<quint32>> flags{
        {"hk", {0xde2910, 0xffffff, 0xde2910}},
        {"jp", {0xffffff, 0xbc002d, 0xffffff}},
        {"sg", {0xef3340, 0xffffff}},
        {"tw", {0x000095, 0xfe0000, 0xfe0000}},
        {"us", {0xb22234, 0xffffff, 0x3c3b6e, 0xffffff, 0xb22234}},
        {"gb", {0x012169, 0xc8102e, 0xffffff, 0xc8102e, 0x012169}},
        {"de", {0x000000, 0xdd0000, 0xffce00}},
        {"kr", {0xffffff, 0xcd2e3a, 0x0047a0, 0xffffff}},
    };
    // The folder plays no part here, so a banner named "hk" gets the same three stripes as the
    // icon.
    if (flags.contains(name))
        return flags.value(name);
    const size_t seed = qHash(name);
    // The two colours come from overlapping bits of the hash, 0-23 and 8-31. The OR lifts each
    // channel of the second to at least 0x40, so it is never near black.
    return {quint32(seed & 0xffffff), quint32((seed >> 8) & 0xffffff) | 0x404040u};
}

} // namespace

HttpResponse StaticAssets::serve(const QByteArray &path)
{
    static const QRegularExpression pattern(QStringLiteral("^/assets/(icons|banners|sites)/([a-z0-9_-]{1,32})\\.png$"));
    const auto match = pattern.match(QString::fromUtf8(path));
    if (!match.hasMatch())
        return HttpResponse::text(404, "Not Found");
    auto cached = _cache.constFind(path);
    if (cached == _cache.constEnd()) {
        const QString kind = match.captured(1);
        const QByteArray name = match.captured(2).toUtf8();
        const QSize size = kind == QLatin1String("banners") ? QSize(900, 300)
            : kind == QLatin1String("sites")                ? QSize(128, 128)
                                                            : QSize(64, 64);
        // insert returns an iterator to the new entry, so hit and miss both leave cached pointing
        // at the picture.
        cached = _cache.insert(path, stripedPng(size.width(), size.height(), coloursFor(name)));
    }
    HttpResponse response = HttpResponse::text(200, *cached, "image/png");
    response.headers.append({QByteArrayLiteral("cache-control"), QByteArrayLiteral("max-age=3600")});
    return response;
}

} // namespace ravo::service
