// The ticket list, one ticket's controller and the two ticket forms against the emulator.
#include "support_world.h"

#include "controllers/support/new_ticket_form.h"
#include "controllers/support/ticket_controller.h"
#include "controllers/support/ticket_reply_form.h"
#include "controllers/support/tickets_controller.h"
#include "core/navigator.h"
#include "core/route_names.h"
#include "rpc/ticket.h"
#include "superio/transport.h"
#include "util/messenger.h"

#include "qt_printers.h"
#include "wait.h"

#include <QCoro/QCoroTimer>

using namespace ravo;
using namespace ravo::testing;
using namespace std::chrono_literals;

namespace {

class TicketsTest : public SupportWorld
{
protected:
    // Keeps the model's row order, so comparing the result checks sorting as well as membership.
    static QList<qint64> idsOf(const TicketListModel &model)
    {
        QList<qint64> ids;
        for (const models::Ticket &ticket : model.tickets())
            ids << ticket.ticketId();
        return ids;
    }
    // A ticket controller as the detail route builds it, loaded.
    std::unique_ptr<TicketController> openTicket(qint64 id, TicketController::CloseAction onClose = {})
    {
        auto ticket = std::make_unique<TicketController>(registry, QString::number(id), std::move(onClose));
        EXPECT_TRUE(test::wait(ticket->loadTicket()));
        return ticket;
    }
    // A form's route on top of the stack, as the navigator opens it.
    quint64 openForm(const QString &route)
    {
        // The id of the route is what a form is given at construction, and what the tests compare
        // to see whether it is still open.
        navigator().go(route);
        return navigator().current()->id();
    }
    // Gives work that was put off to a later event loop turn the chance to run. The polling loops
    // below repeat it, so 200 rounds last about 2 seconds.
    static void turn() { test::wait(QCoro::sleepFor(10ms)); }
};

} // namespace

TEST_F(TicketsTest, TheListKeepsServerOrderAndSplitsByState)
{
    const qint64 awaiting = createTicket(QStringLiteral("待回復的"));
    const qint64 replied = createTicket(QStringLiteral("已回復的"));
    const qint64 closed = createTicket(QStringLiteral("已關閉的"));
    answerTicket(replied, QStringLiteral("請換一條線路"));
    test::wait(rpc::TicketProxy(superio::dioOf(registry)).close(closed));

    TicketsController list(registry);
    EXPECT_TRUE(test::wait(list.load(true)));
    const auto served = test::wait(rpc::TicketProxy(superio::dioOf(registry)).ticketsList(true));
    QList<qint64> servedIds;
    for (const models::Ticket &ticket : served)
        servedIds << ticket.ticketId();
    EXPECT_EQ(idsOf(*list.all()), servedIds) << "the full list in the service's order";
    EXPECT_EQ(idsOf(*list.awaiting()), QList<qint64>{awaiting});
    EXPECT_EQ(idsOf(*list.replied()), QList<qint64>{replied});
    EXPECT_EQ(idsOf(*list.closed()), QList<qint64>{closed});

    const QModelIndex first = list.all()->index(0);
    EXPECT_EQ(list.all()->data(first, TicketListModel::TitleRole).toString(), QStringLiteral("已關閉的"));
    EXPECT_EQ(list.all()->data(first, TicketListModel::StateTextRole).toString(), QStringLiteral("已關閉"));
    EXPECT_EQ(list.replied()->data(list.replied()->index(0), TicketListModel::StateTextRole).toString(),
              QStringLiteral("已回復"));
    EXPECT_EQ(list.awaiting()->data(list.awaiting()->index(0), TicketListModel::StateTextRole).toString(),
              QStringLiteral("待回復"));
}

TEST_F(TicketsTest, AFailedReloadKeepsTheLists)
{
    createTicket();
    TicketsController list(registry);
    test::wait(list.load(true));
    ASSERT_EQ(list.all()->rowCount(), 1);
    // Set only after a good load, so there are rows that the failing reload could wrongly clear.
    fault(QStringLiteral("/api/v1/tickets/tickets_list"), 500);
    EXPECT_ANY_THROW(test::wait(list.load(true)));
    EXPECT_EQ(list.all()->rowCount(), 1);
    EXPECT_EQ(list.awaiting()->rowCount(), 1);
}

TEST_F(TicketsTest, ReplyAndCloseChangeTheLocalCopy)
{
    const qint64 id = createTicket();
    TicketController ticket(registry, QString::number(id));
    EXPECT_EQ(ticket.state(), -1) << "the placeholder until the data arrives";
    EXPECT_EQ(ticket.ticket().ticketId(), 0);
    test::wait(ticket.loadTicket());
    EXPECT_EQ(ticket.ticket().ticketId(), id);
    EXPECT_EQ(ticket.stateText(), QStringLiteral("待回復"));
    EXPECT_TRUE(ticket.responses().isEmpty());
    EXPECT_FALSE(ticket.changed());

    answerTicket(id, QStringLiteral("請換一條線路"));
    test::wait(ticket.loadTicket());
    EXPECT_EQ(ticket.stateText(), QStringLiteral("已回復"));
    ASSERT_EQ(ticket.responses().size(), 1);
    EXPECT_FALSE(ticket.responses()[0].toMap()[QStringLiteral("mine")].toBool()) << "written by support";
    EXPECT_FALSE(ticket.changed()) << "loading is no change";

    test::wait(ticket.response(QStringLiteral("換了也不行")));
    EXPECT_EQ(ticket.state(), 0);
    ASSERT_EQ(ticket.responses().size(), 2);
    EXPECT_TRUE(ticket.responses()[1].toMap()[QStringLiteral("mine")].toBool());
    EXPECT_EQ(ticket.responses()[1].toMap()[QStringLiteral("content")].toString(), QStringLiteral("換了也不行"));
    EXPECT_TRUE(ticket.changed());
    EXPECT_TRUE(ticket.closable());

    test::wait(ticket.close());
    EXPECT_EQ(ticket.stateText(), QStringLiteral("已關閉"));
    EXPECT_EQ(ticket.responses().size(), 2) << "closing keeps the messages";
    EXPECT_FALSE(ticket.closable());
    EXPECT_EQ(test::wait(rpc::TicketProxy(superio::dioOf(registry)).ticketsDetail(id)).state(), 2) << "the service agrees";
}

TEST_F(TicketsTest, AFailedCloseChangesNothing)
{
    const qint64 id = createTicket();
    int ran = 0;
    auto ticket = openTicket(id, [&ran] { ++ran; });
    fault(QStringLiteral("/api/v1/tickets/close"), 500);
    EXPECT_ANY_THROW(test::wait(ticket->close()));
    EXPECT_EQ(ticket->state(), 0);
    EXPECT_FALSE(ticket->changed());
    ticket.reset();
    // The callback would run on a later turn, so without this wait the count would be 0 even if
    // one had been scheduled.
    turn();
    EXPECT_EQ(ran, 0);
}

TEST_F(TicketsTest, RunOnCloseRunsOnlyAfterAChangeAndOnTheNextTurn)
{
    struct Case
    {
        const char *name;
        std::function<void(TicketController &)> act;
        int runs;
    };
    // The number of runs expected once the controller is gone: looking at a ticket gives none,
    // while a reply or a close gives one.
    const Case cases[] = {
        {"left without a change", [](TicketController &) {}, 0},
        {"replied", [](TicketController &t) { test::wait(t.response(QStringLiteral("還在嗎"))); }, 1},
        {"closed", [](TicketController &t) { test::wait(t.close()); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int ran = 0;
        // Every case needs a new ticket, since the last one closes its own.
        auto ticket = openTicket(createTicket(), [&ran] { ++ran; });
        c.act(*ticket);
        // Destroying the controller only schedules the callback. The turn below must come before
        // ran leaves scope, because the callback holds a reference to it.
        ticket.reset();
        EXPECT_EQ(ran, 0) << "not while the controller goes";
        turn();
        EXPECT_EQ(ran, c.runs);
    }
}

TEST_F(TicketsTest, AChangedTicketOpenedFromTheListReloadsIt)
{
    const qint64 id = createTicket();
    TicketsController list(registry);
    test::wait(list.load(false));
    // Opens the detail route with the id as its parameter. The action that reloads the list
    // travels with the route, and forRoute picks it up below.
    list.openTicket(id);
    RouteEntry *detail = navigator().current();
    ASSERT_EQ(detail->name(), routes::supportTicketsDetail);
    EXPECT_EQ(detail->param(TicketController::idParameter), QString::number(id));

    // What the detail route builds from its parameter and argument.
    auto ticket = TicketController::forRoute(registry, *detail);
    EXPECT_EQ(ticket->ticketId(), QString::number(id));
    test::wait(ticket->loadTicket());
    test::wait(ticket->close());
    // Noted before the controller goes, because a new load is recognised by the operation pointer
    // being a different one.
    LoadOperation *before = list.operation();
    ticket.reset();
    turn();
    ASSERT_NE(list.operation(), before) << "the list started a load";
    // The load runs in the background; waiting stops when it ends or after about 2 seconds, and
    // the checks on the lists then decide.
    for (int i = 0; i < 200 && list.operation()->status() == LoadOperation::Running; ++i)
        turn();
    EXPECT_EQ(idsOf(*list.closed()), QList<qint64>{id});
    EXPECT_TRUE(list.awaiting()->tickets().isEmpty());
}

TEST_F(TicketsTest, ANewTicketIsSentAsTypedThenTheListReloadsAndTheFormCloses)
{
    auto &list = *registry.put(std::make_unique<TicketsController>(registry), {.routeId = 99, .kept = false});
    test::wait(list.load(false));
    const QString below = routeName();
    const quint64 route = openForm(routes::supportTicketsCreate);
    NewTicketForm form(registry, route);
    EXPECT_EQ(form.typeCode(), QStringLiteral("1"));
    EXPECT_FALSE(form.canSubmit());
    form.setTypeCode(QStringLiteral("3"));
    form.setTypeCode(QStringLiteral("9"));
    EXPECT_EQ(form.typeCode(), QStringLiteral("3")) << "only the offered codes";
    form.setTitle(QStringLiteral("   "));
    form.setContent(QStringLiteral("  帳號被登出  "));
    EXPECT_FALSE(form.canSubmit()) << "a title of spaces";
    form.setTitle(QString(40, QChar(u'長')));
    EXPECT_EQ(form.title().size(), 32) << "cut to the limit";
    form.setTitle(QStringLiteral(" 登出了 "));
    EXPECT_TRUE(form.canSubmit());

    EXPECT_TRUE(test::wait(form.send()));
    EXPECT_FALSE(form.submitting());
    EXPECT_EQ(messages, QStringList{QStringLiteral("提交成功")});
    EXPECT_EQ(routeName(), below) << "the form closed";

    const auto served = test::wait(rpc::TicketProxy(superio::dioOf(registry)).ticketsList(true));
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served[0].title(), QStringLiteral(" 登出了 ")) << "texts as typed, not trimmed";
    EXPECT_EQ(served[0].content(), QStringLiteral("  帳號被登出  "));
    for (int i = 0; i < 200 && list.all()->rowCount() == 0; ++i)
        turn();
    EXPECT_EQ(list.all()->rowCount(), 1) << "the open list reloaded";
}

TEST_F(TicketsTest, RefusalsShowTheirOwnTextAloneAndKeepTheForm)
{
    const qint64 id = createTicket();
    TicketController ticket(registry, QString::number(id));
    test::wait(ticket.loadTicket());
    // With the ticket above this makes five open ones, so the next one created is the sixth and is
    // refused.
    for (int i = 0; i < 4; ++i)
        createTicket();

    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TicketForm>(quint64 route)> make;
        std::function<void()> prepare;
        QString text;
    };
    // The cases share the account and run in order. The second case's five messages go through, so
    // the form sends the sixth. In the third the account still has five open tickets, but the
    // fault answers in place of the limit, so the general service text is expected.
    const Case cases[] = {
        {"sixth open ticket",
         [this](quint64 route) {
             auto form = std::make_unique<NewTicketForm>(registry, route);
             form->setTitle(QStringLiteral("又一個"));
             return std::unique_ptr<TicketForm>(std::move(form));
         },
         [] {}, QStringLiteral("未處理問題太多，無法提交新問題")},
        {"sixth unanswered message",
         [this, &ticket](quint64 route) {
             return std::unique_ptr<TicketForm>(std::make_unique<TicketReplyForm>(registry, route, ticket));
         },
         [&ticket] {
             for (int i = 0; i < 5; ++i)
                 test::wait(ticket.response(QStringLiteral("催一下 %1").arg(i)));
         },
         QStringLiteral("未處理留言太多，無法提交新留言")},
        {"service error on a new ticket",
         [this](quint64 route) {
             auto form = std::make_unique<NewTicketForm>(registry, route);
             form->setTitle(QStringLiteral("標題"));
             return std::unique_ptr<TicketForm>(std::move(form));
         },
         [this] { fault(QStringLiteral("/api/v1/tickets/create"), 500); }, Messenger::serviceErrorText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Cleared after the preparation, so that only what the form's own send() shows is
        // compared.
        messages.clear();
        // The reply form gets the same kind of route as the others: the case needs a route id on
        // the stack, not the matching page.
        const quint64 route = openForm(routes::supportTicketsCreate);
        auto form = c.make(route);
        form->setContent(QStringLiteral("內容"));
        EXPECT_FALSE(test::wait(form->send()));
        EXPECT_EQ(messages, QStringList{c.text});
        EXPECT_EQ(form->content(), QStringLiteral("內容"));
        EXPECT_FALSE(form->submitting());
        EXPECT_TRUE(form->canSubmit()) << "usable again";
        EXPECT_EQ(navigator().current()->id(), route) << "the form stays";
        // A refused form does not close itself, so the test removes its route before the next case
        // opens another.
        navigator().back();
    }
}

TEST_F(TicketsTest, AReplyUpdatesTheDetailAndClosesTheFormAMomentLater)
{
    const qint64 id = createTicket();
    // The answer puts the ticket in state 1, which makes the return to awaiting after the reply
    // visible.
    answerTicket(id, QStringLiteral("已處理"));
    TicketController ticket(registry, QString::number(id));
    test::wait(ticket.loadTicket());
    ASSERT_EQ(ticket.state(), 1);
    // Remembered before the form opens, to be able to tell that its route was removed and the page
    // under it is current again.
    const QString below = routeName();
    const quint64 route = openForm(routes::supportTicketsDetailResponse);
    TicketReplyForm form(registry, route, ticket);
    form.setContent(QStringLiteral("謝謝，已恢復"));
    bool sent = false;
    // Connected after loading, so the flag can be set only by a change that comes later, here the
    // reply.
    QObject::connect(&ticket, &TicketController::ticketChanged, [&] { sent = true; });
    EXPECT_TRUE(test::wait(form.send()));
    EXPECT_TRUE(sent);
    EXPECT_EQ(ticket.stateText(), QStringLiteral("待回復"));
    // Support's answer and the reply just sent, without loading the ticket again.
    EXPECT_EQ(ticket.responses().size(), 2);
    EXPECT_EQ(messages, QStringList{QStringLiteral("提交成功")});
    EXPECT_EQ(routeName(), below) << "the form closed";
}

TEST_F(TicketsTest, AFormThatIsGoneShowsNothing)
{
    const quint64 route = openForm(routes::supportTicketsCreate);
    auto form = std::make_unique<NewTicketForm>(registry, route);
    form->setTitle(QStringLiteral("標題"));
    form->setContent(QStringLiteral("內容"));
    // While the form is alive this failure shows the service error text, as the refusal test
    // checks. Here it makes sure there would be a message to hold back.
    fault(QStringLiteral("/api/v1/tickets/create"), 500);
    // The task is kept unfinished and the form destroyed under it. The rest of send() has to
    // notice that, return false and show no message.
    auto sending = form->send();
    form.reset();
    EXPECT_FALSE(test::wait(std::move(sending)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}
