#pragma once
// The product's logo: a disc of `background` with the mark in `foreground`, painted once per
// size and colour into one texture. One plain image costs the first frame far less than a
// disc, a picture and a tinting shader would (each is a pipeline the renderer must build).
// QML: AppLogoImage { background; foreground } (AppLogo sizes it and picks the colours).
#include <QColor>
#include <QQuickPaintedItem>

namespace ravo {

class LogoItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor foreground READ foreground WRITE setForeground NOTIFY colorsChanged)
public:
    explicit LogoItem(QQuickItem *parent = nullptr);

    QColor background() const { return m_background; }
    void setBackground(const QColor &color);
    QColor foreground() const { return m_foreground; }
    void setForeground(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void colorsChanged();

private:
    QColor m_background = Qt::darkGreen;
    QColor m_foreground = Qt::white;
};

} // namespace ravo
