#include "util/ordered_file_writer.h"

#include "util/checked_file.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>

namespace ravo {

OrderedFileWriter::OrderedFileWriter()
{
    // One worker: the queue runs in the order it was filled.
    m_pool.setMaxThreadCount(1);
    // A negative expiry keeps the idle worker thread from ending between writes.
    m_pool.setExpiryTimeout(-1);
}

OrderedFileWriter::~OrderedFileWriter()
{
    m_pool.waitForDone();
}

QFuture<bool> OrderedFileWriter::write(QString path, QByteArray content)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    m_pool.start([promise, path = std::move(path), content = std::move(content)] {
        promise->addResult(CheckedFile::writeWhole(path, content));
        promise->finish();
    });
    m_last = future;
    return future;
}

QCoro::Task<> OrderedFileWriter::idle()
{
    // The copy fixes what is waited for: a write queued meanwhile does not prolong it. Before the
    // first write, the default future already counts as finished.
    QFuture<bool> last = m_last;
    if (!last.isFinished())
        co_await qCoro(last).waitForFinished();
}

void OrderedFileWriter::waitForIdle() const
{
    QFuture<bool> last = m_last;
    last.waitForFinished();
}

} // namespace ravo
