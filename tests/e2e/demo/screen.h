#pragma once
// What a user sees and does in a QQuickWindow: find a shown item by its objectName or text,
// click it with real mouse events, wait until something shows.
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace ravo::e2e {

class Screen
{
public:
    explicit Screen(QQuickWindow &window) : m_window(window) {}

    // The first visible item with that objectName (any when empty) and, when given, that
    // text; null when none.
    QQuickItem *find(const QString &objectName, const QString &text = {}) const;
    // Every visible item with that objectName, in tree order.
    QList<QQuickItem *> findAll(const QString &objectName) const;
    // The text property of the first visible item with that objectName (empty when none).
    QString text(const QString &objectName) const;

    // Waits until a freshly shown item has its place (laid out, not moving).
    void settle(QQuickItem *item);
    // Presses and releases the left button at the item's centre, once it has its place.
    void click(QQuickItem *item);
    // The same at once, for an item known to be settled (timings start right before it).
    void clickSettled(QQuickItem *item);
    // Types ASCII text with key events into whatever has the keyboard focus.
    void type(const QString &text);
    // Waits (running the event loop) until `ready` holds; false on timeout.
    static bool waitUntil(const std::function<bool()> &ready, int timeoutMs);

private:
    QQuickWindow &m_window;
};

} // namespace ravo::e2e
