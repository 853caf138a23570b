#pragma once
// Work that has to end before the app decides how to quit: a running network test holds a
// connection of its own and is cancelled first. A step stays for as long as its owner lives.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace ravo {

class QuitPreparations : public QObject
{
    Q_OBJECT
public:
    // Returns the step's task; the owner's own coroutine, not a capturing closure.
    using Step = std::function<QCoro::Task<>()>;

    void add(QObject *owner, Step step);
    // Every step of a living owner, one after the other.
    QCoro::Task<> run();

private:
    struct Entry
    {
        QPointer<QObject> owner;
        Step step;
    };
    std::vector<Entry> m_steps;
};

} // namespace ravo
