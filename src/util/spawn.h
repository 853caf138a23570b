#pragma once
// Start an asynchronous task without waiting for it. The task stays alive until it
// finishes; an exception that escapes it is logged instead of being lost.
#include <QCoro/QCoroTask>
#include <QString>

namespace ravo {

void spawn(QCoro::Task<> task, QString what = {});

} // namespace ravo
