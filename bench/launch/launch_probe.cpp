// Preloaded (LD_PRELOAD) into the program whose launch is measured, the app or the minimal
// window alike. It reports on standard output, with wall-clock times in milliseconds since the
// epoch (the bench compares them with the moment it started the program):
//   ravo-launch: first-frame <ms>       the first frame with content a Qt Quick window showed
//   ravo-launch: ready <ms> <rss kB>    RAVO_LAUNCH_READY's item shown (none given: the first
//                                       frame), then RAVO_LAUNCH_SETTLE ms later the resident size
//   ravo-launch: frames <n>             with RAVO_LAUNCH_FRAMES set, every second: the frames the
//                                       window has shown so far
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

void report(const QByteArray &line)
{
    std::printf("ravo-launch: %s\n", line.constData());
    std::fflush(stdout);
}

QByteArray now() { return QByteArray::number(QDateTime::currentMSecsSinceEpoch()); }

// VmRSS of this process in kB; 0 when the kernel's status file says nothing readable.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QQuickWindow *quickWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            return quick;
    }
    return nullptr;
}

bool showsItem(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == name)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem *child) { return showsItem(child, name); });
}

void reportReadyAfterSettling()
{
    const int settle = qEnvironmentVariableIntValue("RAVO_LAUNCH_SETTLE");
    QTimer::singleShot(settle, qApp, [] {
        report("ready " + now() + ' ' + QByteArray::number(residentKb()));
    });
}

void waitForReadyItem(QQuickWindow *window, const QString &name)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, window, name] {
        if (!showsItem(window->contentItem(), name))
            return;
        poll->deleteLater();
        reportReadyAfterSettling();
    });
    poll->start();
}

// Frames are swapped on the render thread; the count is reported from the main one.
void countFrames(QQuickWindow *window)
{
    static std::atomic<qint64> frames{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { frames.fetch_add(1, std::memory_order_relaxed); },
                     Qt::DirectConnection);
    auto *every = new QTimer(qApp);
    every->setInterval(1000);
    QObject::connect(every, &QTimer::timeout, qApp, [] {
        report("frames " + QByteArray::number(frames.load(std::memory_order_relaxed)));
    });
    every->start();
}

void watch(QQuickWindow *window)
{
    if (qEnvironmentVariableIsSet("RAVO_LAUNCH_FRAMES"))
        countFrames(window);
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [window] {
        // A window may show before its scene is loaded: an empty frame is not the first screen.
        static bool seen = false;
        if (seen || window->contentItem()->childItems().isEmpty())
            return;
        seen = true;
        report("first-frame " + now());
        const QString ready = qEnvironmentVariable("RAVO_LAUNCH_READY");
        if (ready.isEmpty())
            reportReadyAfterSettling();
        else
            waitForReadyItem(window, ready);
    }, Qt::QueuedConnection);
}

void startProbe()
{
    // The program's own children run without the probe.
    qunsetenv("LD_PRELOAD");
    // The window comes into being after the event loop starts turning; looked for until then.
    auto *poll = new QTimer(qApp);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        if (QQuickWindow *window = quickWindow()) {
            poll->deleteLater();
            watch(window);
        }
    });
    poll->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
