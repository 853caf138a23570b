/*
 * Finds items in a live Qt Quick scene and sends them mouse and key events. Each lookup walks the
 * visible item tree afresh from the window's content item. Waiting runs the event loop, so items
 * can move or vanish meanwhile, and a pointer from an earlier lookup may no longer hold.
 */
#include "screen.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace ravo::e2e {

namespace {

void collect(QQuickItem *item, const QString &objectName, const QString &text, QList<QQuickItem *> &found)
{
    if (!item->isVisible())
        return;
    // An empty name or text matches anything. A parent is added before its children, so find()
    // prefers the outer of two nested matches.
    if ((objectName.isEmpty() || item->objectName() == objectName) && (text.isEmpty() || item->property("text").toString() == text))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, objectName, text, found);
}

} // namespace

QList<QQuickItem *> Screen::findAll(const QString &objectName) const
{
    QList<QQuickItem *> found;
    collect(m_window.contentItem(), objectName, {}, found);
    return found;
}

QQuickItem *Screen::find(const QString &objectName, const QString &text) const
{
    QList<QQuickItem *> found;
    collect(m_window.contentItem(), objectName, text, found);
    return found.isEmpty() ? nullptr : found.first();
}

QString Screen::text(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

void Screen::settle(QQuickItem *item)
{
    // A freshly shown item may not be laid out yet: its place must hold for a while.
    QPointer<QQuickItem> target(item);
    QRectF last;
    int steady = 0;
    waitUntil(
        [&] {
            if (!target)
                return true;
            const QRectF now = target->mapRectToScene(target->boundingRect());
            // Three matches in a row need four equal readings, at least 30 ms apart, since the
            // first is compared with an empty rectangle. A zero-sized item never counts as steady
            // and uses up the whole 5 seconds.
            steady = now == last && !now.isEmpty() ? steady + 1 : 0;
            last = now;
            QTest::qWait(30);
            return steady >= 3;
        },
        5'000);
}

void Screen::click(QQuickItem *item)
{
    QPointer<QQuickItem> target(item);
    settle(item);
    // The item may have been destroyed while settle() ran the event loop.
    if (target)
        clickSettled(target);
}

void Screen::clickSettled(QQuickItem *item)
{
    // For an item of 100 by 40 the local centre is (50, 20), mapped here to the scene coordinates
    // the window's mouse events use.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void Screen::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&m_window, c.toLatin1());
}

bool Screen::waitUntil(const std::function<bool()> &ready, int timeoutMs)
{
    return QTest::qWaitFor(ready, timeoutMs);
}

} // namespace ravo::e2e
