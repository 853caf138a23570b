#pragma once
// The load a support screen shows, started again on each refresh or retry. The screen may
// still hold the previous load for a moment, so that one goes on the next turn.
#include <QCoro/QCoroTask>
#include <QPointer>

namespace ravo {

class LoadOperation;
class Registry;

// A new load of `task` owned by `owner` in place of `current`; returns it.
LoadOperation *restartLoad(QPointer<LoadOperation> &current, Registry &registry, QCoro::Task<bool> task,
                           QObject *owner);

} // namespace ravo
