#include "app/image_cache.h"

#include "util/logger.h"
#include "util/spawn.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace ravo {

namespace {
QPointer<ImageCache> currentCache;
constexpr auto fetchTimeout = std::chrono::seconds(30);
} // namespace

ImageCache::ImageCache(QString folder, Wrap wrap, qint64 maxBytes, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_wrap(std::move(wrap)), m_maxBytes(maxBytes)
{
    QDir().mkpath(m_folder);
    m_network.setTransferTimeout(int(std::chrono::milliseconds(fetchTimeout).count()));
    if (!currentCache)
        currentCache = this;
}

ImageCache::~ImageCache() = default;

ImageCache *ImageCache::instance()
{
    return currentCache;
}

QString ImageCache::pathFor(const QString &url) const
{
    const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(key));
}

std::optional<QString> ImageCache::cachedFile(const QString &url) const
{
    const QString path = pathFor(url);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

QCoro::Task<std::optional<QString>> ImageCache::file(QString url)
{
    if (auto cached = cachedFile(url))
        co_return cached;
    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty())
        co_return std::nullopt;
    std::optional<QString> relayed;
    if (m_wrap)
        relayed = co_await m_wrap(url);
    const auto bytes = co_await download(QUrl(relayed.value_or(url)));
    if (!bytes)
        co_return std::nullopt;
    QSaveFile out(pathFor(url));
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit()) {
        qCWarning(lcApp) << "image cache: cannot store" << out.fileName() << out.errorString();
        co_return std::nullopt;
    }
    prune();
    co_return pathFor(url);
}

QCoro::Task<std::optional<QByteArray>> ImageCache::download(QUrl address)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
        qCInfo(lcApp) << "image cache: fetch failed" << status << reply->errorString();
        co_return std::nullopt;
    }
    const QByteArray bytes = reply->readAll();
    // An error page or a cut-off transfer must not stay in the cache as the picture.
    if (QImage::fromData(bytes).isNull()) {
        qCInfo(lcApp) << "image cache: not an image," << bytes.size() << "bytes";
        co_return std::nullopt;
    }
    co_return bytes;
}

void ImageCache::prune()
{
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Time); // newest first
    qint64 total = 0;
    for (const QFileInfo &info : files) {
        total += info.size();
        if (total > m_maxBytes)
            QFile::remove(info.filePath());
    }
}

void CachedImageSource::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    const quint64 generation = ++m_generation;
    if (url.isEmpty()) {
        set(Null);
        return;
    }
    ImageCache *cache = ImageCache::instance();
    if (!cache) {
        set(Error);
        return;
    }
    if (const auto cached = cache->cachedFile(url)) {
        set(Ready, QUrl::fromLocalFile(*cached));
        return;
    }
    set(Loading);
    spawn(load(url, generation), QStringLiteral("cached image"));
}

QCoro::Task<> CachedImageSource::load(QString url, quint64 generation)
{
    QPointer<CachedImageSource> self(this);
    ImageCache *cache = ImageCache::instance();
    // co_await kept out of the conditional: g++ 12 destroys its result twice there.
    std::optional<QString> file;
    if (cache)
        file = co_await cache->file(url);
    if (!self || generation != m_generation)
        co_return; // gone, or showing another address by now
    if (file)
        set(Ready, QUrl::fromLocalFile(*file));
    else
        set(Error);
}

void CachedImageSource::set(Status status, QUrl source)
{
    m_status = status;
    m_source = std::move(source);
    emit changed();
}

} // namespace ravo
