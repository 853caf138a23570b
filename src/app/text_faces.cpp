#include "app/text_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

namespace ravo {

void TextFaces::install()
{
    addResourceFont(QStringLiteral(":/Ravo/fonts/MaterialIcons-Regular.ttf"));
    // The cut has the product's glyphs only; the rest comes from the full face, not from
    // whatever fontconfig would pick for the script (a Japanese or Simplified face).
    if (addResourceFont(QStringLiteral(":/Ravo/fonts/RavoNotoSansTC-Regular.otf"))
        && addResourceFont(QStringLiteral(":/Ravo/fonts/RavoNotoSansTC-Bold.otf")))
        QFont::insertSubstitution(productFamily, platformFamily());
    const QString text = family();
    if (!QFontDatabase::families().contains(text))
        return;
    QFont font = QGuiApplication::font();
    font.setFamily(text);
    QGuiApplication::setFont(font);
}

QString TextFaces::family()
{
    return QFontDatabase::families().contains(productFamily) ? productFamily : platformFamily();
}

QString TextFaces::platformFamily()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("PingFang TC");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Microsoft JhengHei");
#else
    return QStringLiteral("Noto Sans CJK TC");
#endif
}

bool TextFaces::addResourceFont(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return false;
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()))
        : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data) >= 0;
}

} // namespace ravo
