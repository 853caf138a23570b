/*
 * Drives the app's window through the steps of a user: registering, connecting, disconnecting and
 * changing node. Each step finds items on the screen, clicks them and polls until the screen shows
 * the outcome. registerNewUser reports failure as a text and success as nullopt; the timed steps
 * return milliseconds, or -1 when an item or the expected state did not appear. The steps build on
 * each other: connecting and changing node need the home frame that registration ends on.
 */
#include "road.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QVariantMap>
#include <QTest>

#include <algorithm>

namespace ravo::e2e {

bool Road::shows(const QString &objectName, const QString &text) const
{
    return m_screen.find(objectName, text) != nullptr;
}

bool Road::waitFor(const QString &objectName, const QString &text, int timeout) const
{
    return Screen::waitUntil([&] { return shows(objectName, text); }, timeout);
}

QString Road::connectState() const
{
    return m_screen.text(QStringLiteral("stateText"));
}

std::optional<QString> Road::registerNewUser()
{
    // Start-up screen, then the guide: a click on a page moves to the next one, and the
    // third page brings the two buttons.
    if (!waitFor(QStringLiteral("guide")))
        return QStringLiteral("the welcome screen did not come");
    const bool buttonsShown = Screen::waitUntil(
        [&] {
            // Checked before the click, so the guide gets no further click once the buttons are
            // fully opaque; while they are still fading in, the round goes on.
            if (auto *buttons = m_screen.find(QStringLiteral("welcomeButtons")); buttons && buttons->opacity() >= 1)
                return true;
            if (auto *guide = m_screen.find(QStringLiteral("guide")))
                m_screen.click(guide);
            // Keeps the event loop running between clicks, so the page can move on before the next
            // round looks again.
            QTest::qWait(600);
            return false;
        },
        kScreenTimeout);
    if (!buttonsShown)
        return QStringLiteral("the guide never showed its buttons");

    // "立即體驗" registers this device; a new account is asked for an inviter code, which it skips.
    QQuickItem *registerButton = m_screen.find(QStringLiteral("registerButton"), QStringLiteral("立即體驗"));
    if (!registerButton)
        return QStringLiteral("no \"立即體驗\" button");
    m_screen.click(registerButton);
    if (!waitFor(QStringLiteral("secondaryButton"), QStringLiteral("跳過")))
        return QStringLiteral("registration did not reach the inviter-code screen");
    m_screen.click(m_screen.find(QStringLiteral("secondaryButton"), QStringLiteral("跳過")));

    // The home frame: the connect screen, and the new account's coupons offered once.
    if (!waitFor(QStringLiteral("connectButton")))
        return QStringLiteral("the home frame did not come");
    if (!waitFor({}, QStringLiteral("關閉")))
        return QStringLiteral("no coupon offer for the new account");
    m_screen.click(m_screen.find({}, QStringLiteral("關閉")));
    if (!Screen::waitUntil([&] { return !shows({}, QStringLiteral("關閉")); }, kScreenTimeout))
        return QStringLiteral("the coupon offer did not close");
    // Ends in the disconnected state, which pressToConnect needs because the same button also
    // disconnects.
    if (!Screen::waitUntil([&] { return connectState() == u"點擊連線"; }, kScreenTimeout))
        return QStringLiteral("the button reads ") + connectState();
    return std::nullopt;
}

qint64 Road::pressToConnect()
{
    return pressUntil(QStringLiteral("已連線"));
}

qint64 Road::pressToDisconnect()
{
    return pressUntil(QStringLiteral("點擊連線"));
}

// The button must not read `state` already, or the wait could be met by the text from before the
// press. The item is settled before the timer starts, so the result covers only the time from the
// click to the new state.
qint64 Road::pressUntil(const QString &state)
{
    QQuickItem *button = m_screen.find(QStringLiteral("connectButton"));
    if (!button)
        return -1;
    m_screen.settle(button);
    QElapsedTimer timer;
    timer.start();
    m_screen.clickSettled(button);
    if (!Screen::waitUntil([&] { return connectState() == state; }, kConnectTimeout))
        return -1;
    return timer.elapsed();
}

qint64 Road::changeNode(const QString &nodeName, QStringList &seen)
{
    QQuickItem *nodeButton = m_screen.find(QStringLiteral("nodeButton"));
    if (!nodeButton)
        return -1;
    m_screen.click(nodeButton);
    QQuickItem *tile = nullptr;
    const bool listed = Screen::waitUntil(
        [&] {
            // Searched afresh each round, since the tiles may appear only after the screen has
            // opened.
            const QList<QQuickItem *> tiles = m_screen.findAll(QStringLiteral("nodeTile"));
            auto it = std::find_if(tiles.begin(), tiles.end(), [&](QQuickItem *candidate) {
                return candidate->property("name").toString() == nodeName;
            });
            tile = it == tiles.end() ? nullptr : *it;
            return tile != nullptr;
        },
        kScreenTimeout);
    if (!listed)
        return -1;
    m_screen.settle(tile);
    QElapsedTimer timer;
    timer.start();
    m_screen.clickSettled(tile);
    if (!waitFor(QStringLiteral("connectButton")))
        return -1;
    const bool reconnected = Screen::waitUntil(
        [&] {
            const QString state = connectState();
            if (seen.isEmpty() || seen.last() != state)
                seen << state;
            // The button may still read "已連線" from the old node, so one entry is not enough:
            // "已連線", another state, "已連線" is accepted at the third entry. `seen` must come in
            // empty, as leftover entries would count too.
            return seen.size() > 1 && state == u"已連線";
        },
        kConnectTimeout);
    return reconnected ? timer.elapsed() : -1;
}

} // namespace ravo::e2e
