#pragma once
// The steps of a new user's road through the window, shared by the in-process demo test and
// the driver of the real program: register this device from the guide, press the connect
// button. Failures come back as a sentence for the test's message.
#include "screen.h"

#include <QString>

#include <optional>

namespace ravo::e2e {

// Generous: a loaded two-core machine connects in seconds, not the half second it takes idle.
constexpr int kScreenTimeout = 30'000;
constexpr int kConnectTimeout = 60'000;

class Road
{
public:
    explicit Road(Screen &screen) : m_screen(screen) {}

    bool shows(const QString &objectName, const QString &text = {}) const;
    bool waitFor(const QString &objectName, const QString &text = {}, int timeout = kScreenTimeout) const;
    // The connect button's text ("點擊連線", "正在連線", "已連線", "正在斷開").
    QString connectState() const;

    // From the guide through "立即體驗" and "跳過" to the home frame, with the new account's
    // coupon offer closed and the button reading "點擊連線". What did not come, or none.
    std::optional<QString> registerNewUser();
    // Presses the connect button and waits for "已連線"; the time it took in ms, or -1.
    qint64 pressToConnect();
    // Presses it while connected and waits for "點擊連線"; the time it took in ms, or -1.
    qint64 pressToDisconnect();
    // While connected: the node button, then the nodes screen's tile of that name; waits until
    // home reads "已連線" again after a change. The ms from the tap, or -1 (the nodes screen or
    // the tile did not come, or no reconnect). `seen` gets the button's texts in turn.
    qint64 changeNode(const QString &nodeName, QStringList &seen);

private:
    qint64 pressUntil(const QString &state);

    Screen &m_screen;
};

} // namespace ravo::e2e
