/*
 * Loads the user's orders into one full list and three lists by state, and restarts the payment of
 * an order picked by id. Paying again runs in steps: the disconnect question, the service issuing
 * the payment under a loading dialog, then either a message or the payment screen. Refusals the
 * user can understand travel as text in the Repaid variant, so they count as an answer to the
 * dialog rather than as a failure.
 */
#include "controllers/shop/orders_controller.h"

#include "controllers/shop/pay_face.h"
#include "controllers/shop/purchase_gate.h"
#include "controllers/common/screen_load.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "core/route_names.h"
#include "models/in_state.h"
#include "models/jrpc_error.h"
#include "rpc/order.h"
#include "services/loading_dialog.h"
#include "superio/transport.h"
#include "util/messenger.h"
#include "util/spawn.h"

#include <variant>

namespace ravo {

namespace {

// The payment issued again, or the message for the two refusals a user can meet: the order
// is gone (-404) or can no longer be paid (-403).
using Repaid = std::variant<models::Payment, QString>;

QCoro::Task<Repaid> issuePayment(RavoDio &dio, qint64 orderId)
{
    try {
        // Awaited inside the try, because the refusal is thrown when the call is awaited.
        co_return co_await rpc::OrderProxy(dio).repay(orderId);
    } catch (const JrpcError &error) {
        if (error.code() == -404)
            co_return OrdersController::orderGoneText;
        if (error.code() == -403)
            co_return OrdersController::notPayableText;
        // Any other code stays an exception for the loading dialog to handle.
        throw;
    }
}

} // namespace

OrdersController::OrdersController(Registry &registry, QObject *parent) : QObject(parent), m_registry(registry) {}

QCoro::Task<bool> OrdersController::load(bool forceRefresh)
{
    co_await forOwner(this, rpc::OrderProxy(superio::dioOf(m_registry)).list(forceRefresh), &OrdersController::publish);
    co_return true;
}

void OrdersController::publish(QList<models::Order> orders)
{
    // All four lists come from the same answer. An order in a state other than these three shows
    // in the full list alone.
    m_all.setOrders(orders);
    m_paid.setOrders(models::inState(orders, models::OrderState::paid));
    m_paying.setOrders(models::inState(orders, models::OrderState::paying));
    m_cancelled.setOrders(models::inState(orders, models::OrderState::cancelled));
}

LoadOperation *OrdersController::startLoad(bool forceRefresh)
{
    restartLoad(m_operation, m_registry, load(forceRefresh), this);
    emit loadChanged();
    return m_operation;
}

void OrdersController::repayOrder(qint64 orderId)
{
    // Looks the id up in the loaded orders; an id not among them does nothing. The order goes to
    // repay by value, so the coroutine keeps its own copy if a reload replaces the list meanwhile.
    for (const models::Order &order : m_all.orders()) {
        if (order.id() == orderId) {
            spawn(repay(order), QStringLiteral("repay"));
            return;
        }
    }
}

QCoro::Task<> OrdersController::repay(models::Order order)
{
    Registry &registry = m_registry;
    const bool goOn = co_await disconnectBeforePurchase(registry);
    // Declining ends it here, before the service is asked for anything.
    if (!goOn)
        co_return;
    const auto repaid =
        co_await LoadingDialog::show(issuePayment(superio::dioOf(m_registry), order.id()), QStringLiteral("正在獲取訂單"));
    if (!repaid)
        co_return; // the loading dialog told the user
    if (const auto *refusal = std::get_if<QString>(&*repaid)) {
        Messenger::show(*refusal);
        co_return;
    }
    // The order's own amount stands in should the service leave it out of the payment.
    const QVariantMap arguments = PayFace::arguments(std::get<models::Payment>(*repaid), order.name(), order.amount());
    // Spawned rather than awaited, so repay finishes without waiting for the payment screen.
    spawn(registry.get<Navigator>().open(routes::pay, {}, arguments), QStringLiteral("payment"));
}

} // namespace ravo
