#include "proxy/server/stream_socket.h"

#include <QMetaObject>
#include <QObject>

#include <vector>

namespace ravo::proxy {

namespace {

// One scratch buffer for every socket of the event loop's thread: a read is copied out into a
// chunk of its exact size at once, so thousands of idle connections cost no buffer each.
constexpr qint64 kReadSize = 256 * 1024;
// Reads per readiness event before other sockets get their turn.
constexpr int kReadsPerEvent = 4;

char *scratch()
{
    thread_local std::vector<char> buffer(kReadSize);
    return buffer.data();
}

} // namespace

// A flush() waiting for the queue to empty; it lives in the waiting coroutine's frame.
class StreamSocket::FlushWait
{
public:
    explicit FlushWait(StreamSocket &socket)
        : m_socket(socket)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_next = std::exchange(m_socket.m_flushWaits, this);
    }
    QString await_resume() { return m_error; }

private:
    friend class StreamSocket;

    StreamSocket &m_socket;
    std::coroutine_handle<> m_waiter;
    FlushWait *m_next = nullptr;
    QString m_error;
};

StreamSocket::StreamSocket(std::unique_ptr<RawSocket> raw)
    : m_raw(std::move(raw))
{
    m_raw->setEvents(this);
}

StreamSocket::~StreamSocket()
{
    // Owners destroy() before deleting; here nobody may be told anything any more, and a
    // flush() still waiting never resumes.
    m_events = nullptr;
    m_flushWaits = nullptr;
    destroy();
}

void StreamSocket::later(std::function<void()> step)
{
    if (!m_laterContext)
        m_laterContext = std::make_unique<QObject>();
    QMetaObject::invokeMethod(m_laterContext.get(), std::move(step), Qt::QueuedConnection);
}

void StreamSocket::listen()
{
    if (m_listening)
        return;
    m_listening = true;
    if (m_unread.isEmpty()) {
        updateReadEvents();
        return;
    }
    // Delivered on the next turn of the event loop, so that whatever the reader does right
    // after subscribing (answering its own client first, say) comes before these bytes.
    later([this] { deliverUnread(); });
}

void StreamSocket::deliverUnread()
{
    if (m_paused || !isOpen())
        return; // resume() schedules it again
    if (!m_unread.isEmpty() && m_events)
        m_events->received(*this, std::exchange(m_unread, {}));
    updateReadEvents();
}

void StreamSocket::pause()
{
    m_paused = true;
    updateReadEvents();
}

void StreamSocket::resume()
{
    m_paused = false;
    if (m_listening && !m_unread.isEmpty())
        later([this] { deliverUnread(); });
    updateReadEvents();
}

void StreamSocket::updateReadEvents()
{
    if (m_raw)
        m_raw->setReadEvents(m_listening && !m_paused && !m_readEnded && !m_failed
                             && m_unread.isEmpty());
}

void StreamSocket::readable()
{
    for (int i = 0; i < kReadsPerEvent && m_listening && !m_paused && isOpen(); ++i) {
        if (m_sink && m_sink->pendingBytes() > 0) {
            pause(); // until the sink has drained
            return;
        }
        const qint64 n = m_sink ? m_sink->takeFrom(*m_raw) : m_raw->read(scratch(), kReadSize);
        if (n == 0)
            return;
        if (n == RawSocket::EndOfStream) {
            m_readEnded = true;
            updateReadEvents();
            if (m_events)
                m_events->ended(*this);
            return;
        }
        if (n == RawSocket::Failed) {
            const QString error = m_raw->errorString();
            m_failed = true;
            updateReadEvents();
            if (m_events)
                m_events->failed(*this, error);
            return;
        }
        if (!m_events)
            continue;
        if (m_sink)
            m_events->forwarded(*this, n);
        else
            m_events->received(*this, QByteArray(scratch(), n));
    }
}

qint64 StreamSocket::takeFrom(RawSocket &source)
{
    if (!isOpen() || m_closeRequested || m_failed)
        return copyFrom(source); // read and dropped, as write() would drop it
    // The source reads only while this socket has nothing pending, so the pipe starts empty.
    if (!m_pipe)
        m_pipe = KernelPipe::take();
    if (!m_pipe)
        return copyFrom(source);
    const qint64 n = source.readInto(m_pipe->writeEnd(), m_pipe->capacity());
    if (n <= 0) {
        KernelPipe::giveBack(*std::exchange(m_pipe, std::nullopt));
        return n;
    }
    m_pipedBytes += n;
    m_pendingBytes += n;
    if (m_queue.isEmpty())
        startSending();
    return n;
}

// Without a pipe (the system has no descriptor to spare) the bytes take the ordinary way.
qint64 StreamSocket::copyFrom(RawSocket &source)
{
    const qint64 n = source.read(scratch(), kReadSize);
    if (n > 0)
        write(QByteArray(scratch(), n));
    return n;
}

void StreamSocket::write(const QByteArray &data)
{
    if (data.isEmpty() || !isOpen() || m_closeRequested || m_failed)
        return;
    m_queue.push_back(data);
    m_pendingBytes += data.size();
    if (m_queue.size() > 1 || m_pipedBytes > 0)
        return; // already waiting for the socket to become writable
    startSending();
}

void StreamSocket::startSending()
{
    if (!sendQueued() && !m_failed)
        m_raw->setWriteEvents(true);
}

// Hands the kernel as much of the queue as it takes; true when the queue is empty.
bool StreamSocket::sendQueued()
{
    while (!m_queue.isEmpty()) {
        const QByteArray &front = m_queue.front();
        const qint64 n = m_raw->write(front.constData() + m_queueOffset, front.size() - m_queueOffset);
        if (n == RawSocket::Failed) {
            failWrite(m_raw->errorString());
            return false;
        }
        m_queueOffset += n;
        m_pendingBytes -= n;
        if (m_queueOffset < front.size())
            return false;
        m_queue.removeFirst();
        m_queueOffset = 0;
    }
    m_queue = {}; // an idle socket keeps no queue storage
    return sendPiped();
}

bool StreamSocket::sendPiped()
{
    while (m_pipedBytes > 0) {
        const qint64 n = m_raw->writeFrom(m_pipe->readEnd(), m_pipedBytes);
        if (n == RawSocket::Failed) {
            failWrite(m_raw->errorString());
            return false;
        }
        if (n == 0)
            return false;
        m_pipedBytes -= n;
        m_pendingBytes -= n;
    }
    if (m_pipe)
        KernelPipe::giveBack(*std::exchange(m_pipe, std::nullopt));
    return true;
}

void StreamSocket::writable()
{
    if (!isOpen() || !sendQueued())
        return;
    m_raw->setWriteEvents(false);
    if (m_closeRequested)
        finishSending(true);
    if (m_events)
        m_events->drained(*this);
    settleFlushes(QString());
}

void StreamSocket::settleFlushes(const QString &error)
{
    for (FlushWait *wait = std::exchange(m_flushWaits, nullptr); wait; wait = wait->m_next) {
        wait->m_error = error;
        later([waiter = wait->m_waiter] { waiter.resume(); });
    }
}

void StreamSocket::failWrite(const QString &error)
{
    m_failed = true;
    dropPending();
    m_raw->setWriteEvents(false);
    updateReadEvents();
    // Reported on the next turn: the writer is in the middle of its own work.
    later([this, error] {
        settleFlushes(error);
        if (m_events)
            m_events->failed(*this, error);
        finishSending(false);
    });
}

// A pipe that still holds bytes is closed, never pooled.
void StreamSocket::dropPending()
{
    m_queue = {};
    m_queueOffset = 0;
    m_pipe.reset();
    m_pipedBytes = 0;
    m_pendingBytes = 0;
}

void StreamSocket::finishSending(bool ok)
{
    if (m_sendingDone)
        return;
    m_sendingDone = true;
    if (ok && m_raw)
        m_raw->shutdownWrite();
    if (m_events)
        m_events->done(*this, ok);
}

QCoro::Task<> StreamSocket::flush()
{
    if (!isOpen())
        throw SocketError("Socket has been closed");
    if (m_failed)
        throw SocketError("Socket has failed");
    if (m_pendingBytes == 0)
        co_return;
    const QString error = co_await FlushWait(*this);
    if (!error.isEmpty())
        throw SocketError(error.toStdString());
}

void StreamSocket::close()
{
    if (!isOpen() || m_closeRequested)
        return;
    m_closeRequested = true;
    if (m_pendingBytes == 0 && !m_failed)
        finishSending(true);
}

void StreamSocket::destroy()
{
    if (!m_raw || !m_raw->isOpen())
        return;
    const bool flushing = m_pendingBytes > 0;
    dropPending();
    m_raw->close();
    if (flushing)
        settleFlushes(QStringLiteral("Socket has been closed"));
    if (!m_sendingDone && !m_failed) {
        m_sendingDone = true;
        if (m_events)
            m_events->done(*this, true);
    }
}

QHostAddress StreamSocket::localAddress() const
{
    if (!isOpen())
        throw SocketError("Socket has been closed");
    return m_raw->localAddress();
}

void StreamSocket::setNoDelay(bool on)
{
    if (!isOpen())
        throw SocketError("Socket has been closed");
    m_raw->setNoDelay(on);
}

} // namespace ravo::proxy
