/*
 * Drives the app and its private service emulator from both ends, so a test can change something
 * on the service and watch the screens follow. Admin requests change the service alone; setPlan
 * and setSupportContacts then also refresh what the app holds, while answerTicket leaves that to
 * the test. Tickets and user replies go through the app's own API client, so they belong to
 * whoever is signed in, normally after start() and signUp().
 */
#include "support_harness.h"

#include "app/entry.h"
#include "core/qml_registry.h"
#include "core/registry.h"
#include "curl_client.h"
#include "platform/facilities.h"
#include "platform/method_channel.h"
#include "rpc/ticket.h"
#include "rpc/user.h"
#include "service_process.h"
#include "services/setting_service.h"
#include "services/sign_in.h"
#include "services/user_service.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "util/app_info.h"

#include "test_app.h"
#include "test_facilities.h"
#include "wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>

namespace ravo::testing {

// Destruction runs from the last member to the first, so the registry with the app's services goes
// before the folder and the emulator they depend on.
struct SupportHarness::Private
{
    ServiceProcess service;
    QTemporaryDir root;
    Registry registry;
    ChannelMessenger messenger;

    // Gives only the HTTP status; callers count anything but 200 as a refusal.
    int admin(const QString &path, const QJsonObject &body) const
    {
        return ServiceClient(service).admin("POST", path, body).status;
    }
};

SupportHarness::SupportHarness(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

SupportHarness::~SupportHarness() = default;

bool SupportHarness::start(QQmlEngine &engine)
{
    if (!d->service.start({QStringLiteral("--quiet"), QStringLiteral("--ss-server"), QStringLiteral("none")})) {
        qCritical("service emulator: %s", qPrintable(d->service.error()));
        return false;
    }
    qputenv("XDG_CACHE_HOME", d->root.filePath(QStringLiteral("cache")).toUtf8());
    Registry &registry = d->registry;
    test::registerTestFacilities(registry, d->root.path(), {});
    // Must come before startApp, as the API client picks up its addresses when it starts.
    test::useService(registry, d->service.baseUrl(), d->service.secureUrl());
    test::wait(startApp(registry, d->messenger, engine, std::chrono::milliseconds(100)));
    return true;
}

void SupportHarness::attach(QQmlEngine &engine)
{
    attachRegistry(engine, d->registry);
}

bool SupportHarness::signUp()
{
    // A new fingerprint and no udid make the machine look new to the service, so a second signUp()
    // in the same run gets another account. Both must be in place before registerAccount runs.
    AppInfo::instance().fingerprint = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AppInfo::instance().udid.clear();
    const auto message = test::wait(
        SignIn(d->registry).run([&dio = superio::dioOf(d->registry)] { return rpc::UserProxy(dio).registerAccount(); }));
    if (message) {
        qWarning("sign-up failed: %s", qPrintable(*message));
        return false;
    }
    SignIn(d->registry).enterHome();
    return test::wait(d->registry.get<UserService>().updatePlans());
}

bool SupportHarness::setPlan(int type, int days)
{
    const QJsonObject body{{"username", d->registry.get<UserService>().username()}, {"type", type}, {"days", days}};
    // The plans are fetched only if the service accepted the change; false may come from either
    // step.
    return d->admin(QStringLiteral("/admin/users/plan"), body) == 200
           && test::wait(d->registry.get<UserService>().updatePlans());
}

int SupportHarness::createTickets(int count)
{
    // Each creation is awaited before the next, so with count 3 the titles end in 1, 2, 3 in order
    // of creation and the id returned is that of the third. If the second fails, the result is 0
    // although the first ticket stays. A count of 0 creates nothing and gives the newest ticket
    // already there.
    try {
        for (int i = 0; i < count; ++i)
            test::wait(rpc::TicketProxy(superio::dioOf(d->registry)).create(1, QStringLiteral("工單 %1").arg(i + 1), QStringLiteral("線路很慢")));
    } catch (const std::exception &error) {
        qWarning("creating a ticket failed: %s", error.what());
        return 0;
    }
    return newestTicketId();
}

bool SupportHarness::answerTicket(int ticketId, const QString &content)
{
    return d->admin(QStringLiteral("/admin/tickets/answer"), {{"ticket_id", ticketId}, {"content", content}}) == 200;
}

bool SupportHarness::replyAsUser(int ticketId, int count)
{
    // Replies sent before a failure stay on the ticket, so false does not mean that nothing was
    // added.
    try {
        for (int i = 0; i < count; ++i)
            test::wait(rpc::TicketProxy(superio::dioOf(d->registry)).reply(ticketId, QStringLiteral("補充 %1").arg(i + 1)));
    } catch (const std::exception &error) {
        qWarning("replying failed: %s", error.what());
        return false;
    }
    return true;
}

int SupportHarness::newestTicketId() const
{
    try {
        const auto tickets = test::wait(rpc::TicketProxy(superio::dioOf(d->registry)).ticketsList(true));
        // Relies on the service listing the newest ticket first. 0 stands for an empty list and,
        // below, for a failed call; the log tells them apart.
        return tickets.isEmpty() ? 0 : int(tickets.first().ticketId());
    } catch (const std::exception &error) {
        qWarning("listing the tickets failed: %s", error.what());
        return 0;
    }
}

bool SupportHarness::setSupportContacts(const QVariantMap &contacts)
{
    if (d->admin(QStringLiteral("/admin/support"), QJsonObject::fromVariantMap(contacts)) != 200)
        return false;
    // The app may answer system.support from its cache for a minute: a new client has none.
    freshClient();
    return true;
}

void SupportHarness::freshClient()
{
    // Initialises the registry's client again from the settings store in use, so the app keeps
    // running and its stored settings remain.
    test::wait(superio::dioOf(d->registry).init(d->registry.get<SettingService>().store()));
}

bool SupportHarness::fault(const QString &path, int status, int times)
{
    return d->admin(QStringLiteral("/admin/faults"), {{"path", path}, {"status", status}, {"times", times}}) == 200;
}

void SupportHarness::clearFaults()
{
    ServiceClient(d->service).admin("DELETE", QStringLiteral("/admin/faults"));
}

QString SupportHarness::clipboardText() const
{
    // App and test share one process and so one clipboard; text from an earlier test stays until
    // something replaces it.
    return QGuiApplication::clipboard()->text();
}

QString SupportHarness::environment(const QString &name) const
{
    return qEnvironmentVariable(name.toUtf8().constData());
}

void SupportHarness::shot(QObject *item, const QString &name)
{
    const QString folder = qEnvironmentVariable("RAVO_SHOTS");
    auto *quickItem = qobject_cast<QQuickItem *>(item);
    // Without the folder variable, or for an item not yet in a window, this does nothing, so tests
    // can call it unconditionally.
    if (folder.isEmpty() || !quickItem || !quickItem->window())
        return;
    QDir().mkpath(folder);
    quickItem->window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace ravo::testing
