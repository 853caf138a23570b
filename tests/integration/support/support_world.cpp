#include "support_world.h"

#include "rpc/ticket.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "superio/ravo_dio.h"
#include "superio/transport.h"
#include "wait.h"

#include <QJsonArray>
#include <QUuid>

namespace ravo::testing {

void SupportWorld::SetUp()
{
    AppWorld::SetUp();
    startServices();
    signUpNewDevice(QUuid::createUuid().toString(QUuid::WithoutBraces));
    originalContacts = admin().call("v1/system/support").result().toObject();
}

void SupportWorld::TearDown()
{
    setSupportContacts(originalContacts);
    AppWorld::TearDown();
}

qint64 SupportWorld::createTicket(const QString &title)
{
    const QJsonValue created = test::wait(rpc::TicketProxy(superio::dioOf(registry)).create(1, title, QStringLiteral("節點一直超時")));
    return created.toObject().value(QStringLiteral("ticketId")).toInteger();
}

void SupportWorld::answerTicket(qint64 ticketId, const QString &content)
{
    const QJsonObject body{{"ticket_id", ticketId}, {"content", content}};
    ASSERT_EQ(admin().admin("POST", "/admin/tickets/answer", body).status, 200);
}

void SupportWorld::setSupportContacts(const QJsonObject &contacts)
{
    ASSERT_EQ(admin().admin("POST", "/admin/support", contacts).status, 200);
}

void SupportWorld::setPlan(int type, int days)
{
    const QJsonObject body{{"username", user().username()}, {"type", type}, {"days", days}};
    ASSERT_EQ(admin().admin("POST", "/admin/users/plan", body).status, 200);
    // The change was made on the service's side, so the client has to fetch its plans again before
    // a test looks at them.
    test::wait(user().updatePlans());
}

void SupportWorld::freshClient()
{
    test::wait(superio::dioOf(registry).init(settings().store()));
}

} // namespace ravo::testing
