/*
 * Adds a problem type and a title to the common TicketForm and supplies its two steps: request()
 * sends the ticket with the current fields, succeeded() does what follows a sent one. The table of
 * types feeds both the offered list and the check in setTypeCode().
 */
#include "controllers/support/new_ticket_form.h"

#include "controllers/support/tickets_controller.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "rpc/ticket.h"
#include "superio/transport.h"
#include "util/messenger.h"

namespace ravo {

namespace {
// [label, code] of the problem types; the service takes the code as a number.
const QList<std::pair<QString, QString>> ticketTypes = {
    {QStringLiteral("線路"), QStringLiteral("1")},
    {QStringLiteral("充值"), QStringLiteral("2")},
    {QStringLiteral("賬號"), QStringLiteral("3")},
    {QStringLiteral("其他"), QStringLiteral("0")},
};

// Title and content are taken by value, so the coroutine keeps its own copies while it waits,
// whatever happens to the form's fields.
QCoro::Task<> createTicket(RavoDio &dio, int type, QString title, QString content)
{
    co_await rpc::TicketProxy(dio).create(type, title, content);
}
} // namespace

NewTicketForm::NewTicketForm(Registry &registry, quint64 routeId, QObject *parent)
    : TicketForm(registry, routeId, QStringLiteral("未處理問題太多，無法提交新問題"), parent)
{
}

std::unique_ptr<NewTicketForm> NewTicketForm::forRoute(Registry &registry, const RouteEntry &entry)
{
    return std::make_unique<NewTicketForm>(registry, entry.id());
}

QVariantList NewTicketForm::types()
{
    QVariantList list;
    for (const auto &[label, code] : ticketTypes)
        list << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("code"), code}};
    return list;
}

void NewTicketForm::setTypeCode(const QString &code)
{
    const bool known = std::any_of(ticketTypes.begin(), ticketTypes.end(),
                                   [&code](const auto &type) { return type.second == code; });
    // Setting the current code again sends no signal, which also keeps a two-way binding from
    // looping.
    if (!known || code == m_typeCode)
        return;
    m_typeCode = code;
    emit formChanged();
}

void NewTicketForm::setTitle(const QString &title)
{
    setLimited(m_title, title, titleLimit());
}

bool NewTicketForm::canSubmit() const
{
    // The title comes on top of the conditions of the base form, which still apply.
    return TicketForm::canSubmit() && hasText(m_title);
}

QCoro::Task<> NewTicketForm::request()
{
    // toInt() needs no check here: the field starts as "1" and setTypeCode() admits only the
    // table's numeric codes.
    return createTicket(superio::dioOf(m_registry), m_typeCode.toInt(), m_title, content());
}

QCoro::Task<> NewTicketForm::succeeded()
{
    // The list is looked up rather than required, as the form can be open without it.
    if (auto *list = m_registry.find<TicketsController>())
        list->startLoad(true);
    Messenger::show(QStringLiteral("提交成功"));
    leave();
    co_return;
}

} // namespace ravo
