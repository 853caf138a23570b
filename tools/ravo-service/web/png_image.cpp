/*
 * Encodes horizontal colour stripes as a PNG held in memory. stripedPng builds the raw scanlines
 * and the 13-byte header, then writes the signature followed by IHDR, IDAT and IEND, in the order
 * the format requires. appendChunk frames each one with its length and a checksum from crc32.
 */
#include "web/png_image.h"

#include <QtEndian>
#include <array>

namespace ravo::service {
namespace {

quint32 crc32(const QByteArray &data)
{
    // Built once, on the first call. Entry n is the result of eight shift steps on n, which lets
    // the loop below consume a whole byte per lookup.
    static const auto table = [] {
        std::array<quint32, 256> values{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    png.append(length, 4);
    // The checksum covers type and data but not the length, so those two are joined first.
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    char crc[4];
    qToBigEndian<quint32>(crc32(typed), crc);
    png.append(crc, 4);
}

} // namespace

QByteArray stripedPng(int width, int height, const QList<quint32> &stripeColours)
{
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    const int stripes = std::max<int>(1, int(stripeColours.size()));
    for (int y = 0; y < height; ++y) {
        // Integer division spreads the rows over the stripes: with height 64 and 3 stripes, rows
        // 0-21 give 0, 22-42 give 1 and 43-63 give 2. As y stays below height, the index stays in
        // range. An empty list gives plain grey.
        const quint32 colour = stripeColours.isEmpty() ? 0x808080u : stripeColours[y * stripes / height];
        raw.append('\0'); // filter: none
        for (int x = 0; x < width; ++x) {
            raw.append(char(colour >> 16));
            raw.append(char(colour >> 8));
            raw.append(char(colour));
        }
    }
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // colour type: RGB

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // Without that prefix the rest is a plain zlib stream, which is what IDAT holds.
    appendChunk(png, "IDAT", qCompress(raw, 9).mid(4)); // qCompress prefixes the length
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace ravo::service
