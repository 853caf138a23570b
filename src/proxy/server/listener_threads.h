#pragma once
// The event loops the proxy listener's sockets run on, away from the screens' thread: accepting
// and relaying never wait for QML, and each core relays its own share of the connections.
// The loops start on first use and run until the application ends, since accepted connections
// may outlive the server that accepted them.
#include <QCoro/QCoroTask>

#include <functional>

class QObject;

namespace ravo::proxy {

namespace ListenerThreads {

// Objects living on the loops, to post work to: the first one accepts, and the next connection
// goes to next() in turn. Both start the loops if they are not running yet; they need a
// QCoreApplication, whose end stops the loops.
QObject *acceptor();
QObject *next();

// Runs `work` on `context`'s thread; completes once it has run (or never will: the loops have
// stopped with the application).
QCoro::Task<> runOn(QObject *context, std::function<void()> work);

} // namespace ListenerThreads

} // namespace ravo::proxy
