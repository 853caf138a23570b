// The shutdown tests' driver, preloaded into the real RavoVPN program (LD_PRELOAD). Once the
// window shows, it takes the user's road by mouse events: the guide and "立即體驗" on a new
// device, and with RAVO_E2E_DRIVE=connect the connect button. It reports on standard output:
//   ravo-e2e: home <the simulated system proxy the moment the home frame shows, key=value ...>
//   ravo-e2e: connected
//   ravo-e2e: failed <what did not come>
#include "road.h"
#include "screen.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

using ravo::e2e::kScreenTimeout;
using ravo::e2e::Road;
using ravo::e2e::Screen;

void report(const QString &line)
{
    std::printf("ravo-e2e: %s\n", qPrintable(line));
    std::fflush(stdout);
}

// The stand-ins' state file, as one line.
QString systemProxy()
{
    QFile file(qEnvironmentVariable("RAVO_PROXY_STATE"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).join(u' ');
}

QQuickWindow *shownWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

void drive(bool connect)
{
    QQuickWindow *window = nullptr;
    if (!Screen::waitUntil([&] { return (window = shownWindow()) != nullptr; }, kScreenTimeout))
        return report(QStringLiteral("failed no window"));
    Screen screen(*window);
    Road road(screen);
    // A new device meets the guide; a signed-in one goes straight home.
    const auto arrived = [&] { return road.shows(QStringLiteral("guide")) || road.shows(QStringLiteral("connectButton")); };
    if (!Screen::waitUntil(arrived, kScreenTimeout))
        return report(QStringLiteral("failed neither the guide nor the home frame came"));
    if (road.shows(QStringLiteral("guide"))) {
        if (const auto failed = road.registerNewUser())
            return report(QStringLiteral("failed ") + *failed);
    }
    report(QStringLiteral("home ") + systemProxy());
    if (!connect)
        return;
    if (!Screen::waitUntil([&] { return road.connectState() == u"點擊連線"; }, kScreenTimeout))
        return report(QStringLiteral("failed the button reads ") + road.connectState());
    if (road.pressToConnect() < 0)
        return report(QStringLiteral("failed no connection; the button reads ") + road.connectState());
    report(QStringLiteral("connected"));
}

void startDriver()
{
    const QString mode = qEnvironmentVariable("RAVO_E2E_DRIVE");
    if (mode.isEmpty())
        return;
    // The program's own children (local client, helper, watchdog) run without the driver.
    qunsetenv("LD_PRELOAD");
    QTimer::singleShot(0, qApp, [connect = mode == u"connect"] { drive(connect); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
