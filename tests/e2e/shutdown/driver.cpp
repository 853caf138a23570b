// The end-to-end tests' driver, preloaded into the real RavoVPN program (LD_PRELOAD). Once the
// window shows, it takes the user's road by mouse events: with RAVO_E2E_DRIVE=welcome it stops
// at the guide; otherwise the guide and "立即體驗" on a new device, and with
// RAVO_E2E_DRIVE=connect the connect button. It reports on standard output:
//   ravo-e2e: welcome
//   ravo-e2e: home <the simulated system proxy the moment the home frame shows, key=value ...>
//   ravo-e2e: connected
//   ravo-e2e: failed <what did not come>
// Then it takes one command a line on standard input and answers each:
//   quit          the tray's "關閉" where a tray exists, else the host's quit request
//                 -> "quit tray" / "quit host"
//   show <text>   waits for an item with that text -> "shown <how many show>" (0 when none came)
//   click <text>  clicks the first item with that text -> "clicked 1" (or 0)
//   state         -> "state <the connect button's text>"
//   close         the window's close button -> "closed <1 when the window still shows, else 0>"
//   hide          hides the window -> "hidden"
//   window        -> "window <1 when the window shows, else 0>"
//   tray          -> "tray <1 when the desktop shows tray icons, else 0>"
//   connect       presses the connect button, waits for "已連線" -> "connect <ms from the press>" (-1: it
//                 did not come)
//   disconnect    the same for "點擊連線" -> "disconnect <ms>"
//   pick <name>   while connected, that node from the nodes screen -> "pick <ms from the tap to
//                 已連線> <the button's texts in turn>"
#include "road.h"
#include "screen.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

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

// The program's one main window, shown or not.
QQuickWindow *mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->title() == u"RavoVPN")
            return quick;
    }
    return nullptr;
}

enum class Mode { welcome, home, connect };

void drive(Mode mode)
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
    if (mode == Mode::welcome)
        return report(road.shows(QStringLiteral("guide")) ? QStringLiteral("welcome")
                                                           : QStringLiteral("failed the device was signed in"));
    if (road.shows(QStringLiteral("guide"))) {
        if (const auto failed = road.registerNewUser())
            return report(QStringLiteral("failed ") + *failed);
    }
    report(QStringLiteral("home ") + systemProxy());
    if (mode == Mode::home)
        return;
    if (!Screen::waitUntil([&] { return road.connectState() == u"點擊連線"; }, kScreenTimeout))
        return report(QStringLiteral("failed the button reads ") + road.connectState());
    if (road.pressToConnect() < 0)
        return report(QStringLiteral("failed no connection; the button reads ") + road.connectState());
    report(QStringLiteral("connected"));
}

// The tray menu's "關閉", when the platform gave the program a tray.
QAction *trayCloseEntry()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            for (QAction *action : menu->actions()) {
                if (action->text() == u"關閉")
                    return action;
            }
        }
    }
    return nullptr;
}

void quit()
{
    if (QAction *close = trayCloseEntry()) {
        report(QStringLiteral("quit tray"));
        close->trigger();
        return;
    }
    report(QStringLiteral("quit host"));
    // What the platform does for a quit from the session or the window system: the
    // application is asked to terminate, and the host's quit handling decides.
    QCoreApplication::quit();
}

qsizetype countShown(const Screen &screen, const QString &text)
{
    const QList<QQuickItem *> items = screen.findAll({});
    return std::count_if(items.begin(), items.end(),
                         [&](const QQuickItem *item) { return item->property("text").toString() == text; });
}

void runCommand(const QString &line)
{
    QQuickWindow *window = shownWindow();
    const QString verb = line.section(u' ', 0, 0);
    const QString text = line.section(u' ', 1);
    if (verb == u"quit")
        return quit();
    if (verb == u"tray")
        return report(QStringLiteral("tray %1").arg(QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0));
    if (QQuickWindow *main = mainWindow()) {
        if (verb == u"close") {
            // What the window system does for the close button: a close request to the window.
            main->close();
            return report(QStringLiteral("closed %1").arg(main->isVisible() ? 1 : 0));
        }
        if (verb == u"hide") {
            main->hide();
            return report(QStringLiteral("hidden"));
        }
        if (verb == u"window")
            return report(QStringLiteral("window %1").arg(main->isVisible() ? 1 : 0));
    }
    if (!window)
        return report(verb + QStringLiteral(" no window"));
    Screen screen(*window);
    if (verb == u"show") {
        Screen::waitUntil([&] { return screen.find({}, text) != nullptr; }, kScreenTimeout);
        return report(QStringLiteral("shown %1").arg(countShown(screen, text)));
    }
    if (verb == u"click") {
        QQuickItem *item = screen.find({}, text);
        if (item)
            screen.click(item);
        return report(QStringLiteral("clicked %1").arg(item ? 1 : 0));
    }
    Road road(screen);
    if (verb == u"state")
        return report(QStringLiteral("state ") + road.connectState());
    if (verb == u"connect")
        return report(QStringLiteral("connect %1").arg(road.pressToConnect()));
    if (verb == u"disconnect")
        return report(QStringLiteral("disconnect %1").arg(road.pressToDisconnect()));
    if (verb == u"pick") {
        QStringList seen;
        const qint64 took = road.changeNode(text, seen);
        return report(QStringLiteral("pick %1 %2").arg(took).arg(seen.join(u'>')));
    }
    report(QStringLiteral("unknown ") + verb);
}

void listenForCommands()
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier, pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            notifier->setEnabled(false); // the test closed its end
            return;
        }
        pending->append(buffer, got);
        qsizetype end = 0;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending->left(end));
            pending->remove(0, end + 1);
            runCommand(line);
        }
    });
}

void startDriver()
{
    const QString name = qEnvironmentVariable("RAVO_E2E_DRIVE");
    if (name.isEmpty())
        return;
    // The program's own children (local client, helper, watchdog) run without the driver.
    qunsetenv("LD_PRELOAD");
    const Mode mode = name == u"welcome" ? Mode::welcome : name == u"connect" ? Mode::connect : Mode::home;
    QTimer::singleShot(0, qApp, [mode] {
        drive(mode);
        listenForCommands();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
