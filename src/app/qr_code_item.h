#pragma once
// A QR code of a text, drawn crisp at any size: whole-pixel modules in `color` on
// `background`, inside a quiet `margin` (logical pixels). QML: QrCode { text; color; margin }.
#include <QColor>
#include <QQuickPaintedItem>
#include <QVector>

namespace ravo {

class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY colorChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    // Modules per side; 0 when the text could not be encoded (or is empty).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor background() const { return m_background; }
    void setBackground(const QColor &background);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    int modules() const { return m_size; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void colorChanged();
    void marginChanged();

private:
    QString m_text;
    QColor m_color = Qt::black;
    QColor m_background = Qt::white;
    qreal m_margin = 8;
    int m_size = 0;
    QVector<bool> m_dark; // row by row, m_size * m_size
};

} // namespace ravo
