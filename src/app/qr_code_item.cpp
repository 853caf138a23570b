/*
 * Encodes a text into a grid of dark and light modules and paints that grid centred in the item.
 * setText() does the encoding once and keeps the result in m_size and m_dark, so a change of
 * colour or margin only repaints. A grid size of 0 leaves just the background to draw.
 */
#include "app/qr_code_item.h"

#include "util/logger.h"

#include <QPainter>
#include <QQuickWindow>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace ravo {

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Cleared first, so that empty text or a failed encoding leaves no modules of the previous
    // text behind.
    m_size = 0;
    m_dark.clear();
    if (!text.isEmpty()) {
        const QByteArray bytes = text.toUtf8();
        // The smart pointer releases the code through QRcode_free on leaving the block; version 0
        // lets libqrencode choose the symbol size.
        const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
            QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                              QR_ECLEVEL_M),
            &QRcode_free);
        if (code) {
            m_size = code->width;
            m_dark.resize(m_size * m_size);
            // Bit 0 of each byte is the module's colour; the others are libqrencode's notes.
            for (int i = 0; i < m_size * m_size; ++i)
                m_dark[i] = code->data[i] & 1;
        } else {
            qCWarning(lcApp) << "QR code: the text cannot be encoded," << bytes.size() << "bytes";
        }
    }
    emit textChanged();
    update();
}

void QrCodeItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void QrCodeItem::setBackground(const QColor &background)
{
    if (background == m_background)
        return;
    m_background = background;
    emit colorChanged();
    update();
}

void QrCodeItem::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    emit marginChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), m_background);
    const qreal side = std::min(width(), height()) - 2 * m_margin;
    if (m_size == 0 || side <= 0)
        return;
    // Module edges rounded to whole pixels of the device: every module is sharp, and
    // neighbours differ by at most one pixel.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    // With side 100, 21 modules, start 0 and ratio 1, edges 1, 2 and 3 fall at 4.76, 9.52 and
    // 14.29 and round to 5, 10 and 14. Neighbours compute their shared edge from the same index,
    // so rounding opens no gap between them.
    const auto edge = [&](qreal start, int index) {
        return std::round((start + side * index / m_size) * ratio) / ratio;
    };
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (int row = 0; row < m_size; ++row) {
        const qreal top = edge(origin.y(), row);
        const qreal bottom = edge(origin.y(), row + 1);
        for (int column = 0; column < m_size; ++column) {
            if (!m_dark[row * m_size + column])
                continue;
            const qreal left = edge(origin.x(), column);
            painter->drawRect(QRectF(left, top, edge(origin.x(), column + 1) - left, bottom - top));
        }
    }
}

} // namespace ravo
