#pragma once
// Paying goes better outside the tunnel: while connected, buying (a new order or paying an
// old one) first asks to disconnect.
#include <QCoro/QCoroTask>

namespace ravo {

class Registry;

// True when the purchase may go on: nothing was connected, or the user agreed and the
// connection is down. Anything but the confirm button ends the purchase.
QCoro::Task<bool> disconnectBeforePurchase(Registry &registry);

} // namespace ravo
