#pragma once
// The app's services against the emulator (AppWorld), signed in as a new account of its
// own for each test, with the levers the support tests pull: answer a ticket as support,
// change the service's contacts, give the account a plan.
#include "app_world.h"

#include <QJsonObject>

namespace ravo::testing {

class SupportWorld : public AppWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new ticket of the signed-in account, made through the service; its id.
    qint64 createTicket(const QString &title = QStringLiteral("連不上"));
    // Support writes `content` on the ticket.
    void answerTicket(qint64 ticketId, const QString &content);
    // The members given replace the service's support contacts.
    void setSupportContacts(const QJsonObject &contacts);
    // The signed-in account's plan becomes one of this type.
    void setPlan(int type, int days = 30);
    // A new API client with an empty response cache, as after a restart.
    void freshClient();

    QJsonObject originalContacts;
};

} // namespace ravo::testing
