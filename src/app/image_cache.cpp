#include "app/image_cache.h"

#include "util/logger.h"
#include "util/checked_file.h"
#include "util/private_files.h"
#include "util/spawn.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QPointer>

namespace ravo {

namespace {
QPointer<ImageCache> currentCache;
constexpr auto fetchTimeout = std::chrono::seconds(30);

// Other schemes would let an address from the service read local files or resources.
bool isFetchable(const QUrl &address)
{
    return address.isValid() && (address.scheme() == u"http" || address.scheme() == u"https")
        && !address.host().isEmpty();
}

// Replies are deleted on a later turn: a reply must not go away inside its own signal.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};
} // namespace

ImageCache::ImageCache(QString folder, Wrap wrap, qint64 maxBytes, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_wrap(std::move(wrap)), m_maxBytes(maxBytes)
{
    ensurePrivateFolder(m_folder);
    m_network.setTransferTimeout(int(std::chrono::milliseconds(fetchTimeout).count()));
    if (!currentCache)
        currentCache = this;
}

ImageCache::~ImageCache() = default;

ImageCache *ImageCache::instance()
{
    return currentCache;
}

// A digest of the address: no address can name a file outside the folder, and the relay's
// port (which may change from run to run) is not part of it.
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
    if (!isFetchable(QUrl(url)))
        co_return std::nullopt;
    if (m_fetches.contains(url)) {
        const Fetch running = m_fetches.value(url);
        const std::optional<QString> shared = co_await running;
        co_return shared;
    }
    Fetch fetch;
    m_fetches.insert(url, fetch);
    QPointer<ImageCache> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await fetchAndStore(url);
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "image cache: fetch failed:" << error.what();
    }
    if (self)
        m_fetches.remove(url);
    fetch.resolve(stored);
    co_return stored;
}

QCoro::Task<std::optional<QString>> ImageCache::fetchAndStore(QString url)
{
    QPointer<ImageCache> self(this);
    std::optional<QString> relayed;
    if (m_wrap)
        relayed = co_await m_wrap(url);
    if (!self)
        co_return std::nullopt;
    const std::optional<QByteArray> bytes = co_await download(QUrl(relayed.value_or(url)));
    if (!self || !bytes)
        co_return std::nullopt;
    co_return store(url, *bytes);
}

QCoro::Task<std::optional<QByteArray>> ImageCache::download(QUrl address)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_network.get(request));
    QNetworkReply *raw = reply.get();
    // A picture larger than the whole cache could never be kept: stop reading it.
    const qint64 limit = m_maxBytes;
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit)
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    co_await raw;
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qCInfo(lcApp) << "image cache: fetch failed" << status << raw->errorString();
        co_return std::nullopt;
    }
    const QByteArray bytes = raw->readAll();
    // An error page or a cut-off transfer must not stay in the cache as the picture.
    if (bytes.size() > limit || QImage::fromData(bytes).isNull()) {
        qCInfo(lcApp) << "image cache: not a picture to keep," << bytes.size() << "bytes";
        co_return std::nullopt;
    }
    co_return bytes;
}

std::optional<QString> ImageCache::store(const QString &url, const QByteArray &bytes)
{
    const QString path = pathFor(url);
    if (!CheckedFile::writeWhole(path, bytes))
        return std::nullopt;
    prune(path);
    return path;
}

// Oldest first out until the folder fits again; the picture just stored stays.
void ImageCache::prune(const QString &keep)
{
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Time); // newest first
    qint64 total = QFileInfo(keep).size();
    for (const QFileInfo &info : files) {
        if (info.filePath() == keep)
            continue;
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
    auto show = [generation](CachedImageSource &self, const std::optional<QString> &file) {
        if (generation != self.m_generation)
            return; // showing another address by now
        if (file)
            self.set(Ready, QUrl::fromLocalFile(*file));
        else
            self.set(Error);
    };
    spawnFor(this, cache->file(url), std::move(show), QStringLiteral("cached image"));
}

void CachedImageSource::set(Status status, QUrl source)
{
    m_status = status;
    m_source = std::move(source);
    emit changed();
}

} // namespace ravo
