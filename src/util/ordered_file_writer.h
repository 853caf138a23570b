#pragma once
// Writes whole files, one after another in the order they were asked for, on a worker
// thread of its own: the screens never wait for the disk, a later content of a file never
// loses to an earlier one, and each file is replaced atomically (a crash mid-write leaves
// the previous file whole). Nothing but the path and the bytes crosses to the worker.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>
#include <QThreadPool>

namespace ravo {

class OrderedFileWriter
{
public:
    OrderedFileWriter();
    // Finishes the writes already asked for.
    ~OrderedFileWriter();
    OrderedFileWriter(const OrderedFileWriter &) = delete;
    OrderedFileWriter &operator=(const OrderedFileWriter &) = delete;

    // Queues the write (the folder is made when missing); the future tells whether it landed.
    QFuture<bool> write(QString path, QByteArray content);
    // Completes once every write asked for so far is done.
    QCoro::Task<> idle();
    // The same, blocking: for a reader that must see what was asked for before it.
    void waitForIdle() const;

private:
    QThreadPool m_pool;
    QFuture<bool> m_last;
};

} // namespace ravo
