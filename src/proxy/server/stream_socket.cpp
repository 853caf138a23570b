#include "proxy/server/stream_socket.h"

#include <QCoro/QCoroSignal>
#include <QMetaObject>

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

StreamSocket::StreamSocket(std::unique_ptr<RawSocket> raw)
    : m_raw(std::move(raw))
{
    connect(m_raw.get(), &RawSocket::readable, this, &StreamSocket::onReadable);
    connect(m_raw.get(), &RawSocket::writable, this, &StreamSocket::onWritable);
}

StreamSocket::~StreamSocket()
{
    // Owners destroy() before deleting; here nobody may be told anything any more.
    blockSignals(true);
    destroy();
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
    QMetaObject::invokeMethod(this, &StreamSocket::deliverUnread, Qt::QueuedConnection);
}

void StreamSocket::deliverUnread()
{
    if (m_paused || !isOpen())
        return; // resume() schedules it again
    if (!m_unread.isEmpty())
        emit received(std::exchange(m_unread, {}));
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
        QMetaObject::invokeMethod(this, &StreamSocket::deliverUnread, Qt::QueuedConnection);
    updateReadEvents();
}

void StreamSocket::updateReadEvents()
{
    if (m_raw)
        m_raw->setReadEvents(m_listening && !m_paused && !m_readEnded && !m_failed
                             && m_unread.isEmpty());
}

void StreamSocket::onReadable()
{
    for (int i = 0; i < kReadsPerEvent && m_listening && !m_paused && isOpen(); ++i) {
        const qint64 n = m_raw->read(scratch(), kReadSize);
        if (n == 0)
            return;
        if (n == RawSocket::EndOfStream) {
            m_readEnded = true;
            updateReadEvents();
            emit ended();
            return;
        }
        if (n == RawSocket::Failed) {
            const QString error = m_raw->errorString();
            m_failed = true;
            updateReadEvents();
            emit failed(error);
            return;
        }
        emit received(QByteArray(scratch(), n));
    }
}

void StreamSocket::write(const QByteArray &data)
{
    if (data.isEmpty() || !isOpen() || m_closeRequested || m_failed)
        return;
    m_queue.push_back(data);
    m_pendingBytes += data.size();
    if (m_queue.size() > 1)
        return; // already waiting for the socket to become writable
    if (!sendQueued() && !m_failed)
        m_raw->setWriteEvents(true);
}

// Hands the kernel as much of the queue as it takes; true when the queue is empty.
bool StreamSocket::sendQueued()
{
    while (!m_queue.empty()) {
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
        m_queue.pop_front();
        m_queueOffset = 0;
    }
    return true;
}

void StreamSocket::onWritable()
{
    if (!isOpen() || !sendQueued())
        return;
    m_raw->setWriteEvents(false);
    if (m_closeRequested)
        finishSending(true);
    emit drained();
    emit flushSettled(QString());
}

void StreamSocket::failWrite(const QString &error)
{
    m_failed = true;
    m_queue.clear();
    m_queueOffset = 0;
    m_pendingBytes = 0;
    m_raw->setWriteEvents(false);
    updateReadEvents();
    // Reported on the next turn: the writer is in the middle of its own work.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            emit flushSettled(error);
            emit failed(error);
            finishSending(false);
        },
        Qt::QueuedConnection);
}

void StreamSocket::finishSending(bool ok)
{
    if (m_sendingDone)
        return;
    m_sendingDone = true;
    if (ok && m_raw)
        m_raw->shutdownWrite();
    emit done(ok);
}

QCoro::Task<> StreamSocket::flush()
{
    if (!isOpen())
        throw SocketError("Socket has been closed");
    if (m_failed)
        throw SocketError("Socket has failed");
    if (m_queue.empty())
        co_return;
    const QString error = co_await qCoro(this, &StreamSocket::flushSettled);
    if (!error.isEmpty())
        throw SocketError(error.toStdString());
}

void StreamSocket::close()
{
    if (!isOpen() || m_closeRequested)
        return;
    m_closeRequested = true;
    if (m_queue.empty() && !m_failed)
        finishSending(true);
}

void StreamSocket::destroy()
{
    if (!m_raw || !m_raw->isOpen())
        return;
    const bool flushing = !m_queue.empty();
    m_queue.clear();
    m_queueOffset = 0;
    m_pendingBytes = 0;
    m_raw->close();
    if (flushing)
        emit flushSettled(QStringLiteral("Socket has been closed"));
    if (!m_sendingDone && !m_failed) {
        m_sendingDone = true;
        emit done(true);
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
