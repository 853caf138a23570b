/*
 * Paints a filled ellipse and lays a recoloured SVG mark over it. The setters store a colour, emit
 * the shared signal and request a repaint. paint() then rebuilds the tinted mark from the current
 * colours, since only the loaded SVG is kept between calls.
 */
#include "app/logo_item.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace ravo {

namespace {

// The mark alone, drawn white on nothing; tinted when painted.
QSvgRenderer &markRenderer()
{
    static QSvgRenderer renderer(QStringLiteral(":/Ravo/assets/images/logo_mark.svg"));
    return renderer;
}

QImage tintedMark(QSize pixels, const QColor &color)
{
    QImage mark(pixels, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    markRenderer().render(&painter);
    // SourceIn keeps the alpha already drawn and replaces its colour, so the fill tints the mark's
    // pixels and leaves the transparent ones empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mark.rect(), color);
    return mark;
}

} // namespace

LogoItem::LogoItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LogoItem::setBackground(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    emit colorsChanged();
    update();
}

void LogoItem::setForeground(const QColor &color)
{
    if (color == m_foreground)
        return;
    m_foreground = color;
    emit colorsChanged();
    update();
}

void LogoItem::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_background);
    painter->drawEllipse(box);
    // The mark at the device's pixel size, so that it stays sharp on high-density screens.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // At ratio 2 a 48 by 48 box gives a 96 by 96 image, which the ratio set below brings back to
    // 48 by 48 when drawn.
    QImage mark = tintedMark((box.size() * ratio).toSize(), m_foreground);
    mark.setDevicePixelRatio(ratio);
    painter->drawImage(box.topLeft(), mark);
}

} // namespace ravo
