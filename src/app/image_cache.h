#pragma once
// Pictures from the service (node icons, banners) kept on disk: each address is fetched
// once, through the transport's local relay when it runs, and served from the cache
// folder afterwards. Only data that decodes as an image is kept.
#include "http/deferred.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace ravo {

class ImageCache : public QObject
{
    Q_OBJECT
public:
    // The relay address for an address, or none when the relay cannot run.
    using Wrap = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    // `maxBytes` bounds the folder and so also any one picture.
    ImageCache(QString folder, Wrap wrap, qint64 maxBytes = 64 * 1024 * 1024, QObject *parent = nullptr);
    ~ImageCache() override;
    // The cache the screens use.
    static ImageCache *instance();

    // The cached file of `url`, fetched first when it is not there; none when it cannot
    // be fetched or is not an image. Only http and https addresses are fetched, and
    // callers asking for an address already on its way share that one fetch.
    QCoro::Task<std::optional<QString>> file(QString url);
    std::optional<QString> cachedFile(const QString &url) const;

private:
    using Fetch = http::Deferred<std::optional<QString>>;

    QString pathFor(const QString &url) const;
    QCoro::Task<std::optional<QString>> fetchAndStore(QString url);
    QCoro::Task<std::optional<QByteArray>> download(QUrl address);
    std::optional<QString> store(const QString &url, const QByteArray &bytes);
    void prune(const QString &keep);

    QString m_folder;
    Wrap m_wrap;
    qint64 m_maxBytes;
    QNetworkAccessManager m_network;
    QHash<QString, Fetch> m_fetches;
};

// One picture for the screens: set `url`, show `source` once `status` is Ready.
class CachedImageSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    using QObject::QObject;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QUrl source() const { return m_source; }
    Status status() const { return m_status; }

signals:
    void urlChanged();
    void changed();

private:
    void set(Status status, QUrl source = {});

    QString m_url;
    QUrl m_source;
    Status m_status = Null;
    quint64 m_generation = 0;
};

} // namespace ravo
