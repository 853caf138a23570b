/*
 * Serves a byte array already in memory as a body stream, and collects any stream into one array
 * with optional progress reports and a size limit.
 */
#include "http/body_stream.h"

#include "http/transport_error.h"

namespace ravo::http {

namespace {

class BytesStream : public BodyStream {
public:
    explicit BytesStream(QByteArray data) : m_data(std::move(data)) {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        // Empty data ends the stream at once, so a reader never gets an empty chunk.
        if (m_done)
            co_return std::nullopt;
        m_done = true;
        if (m_data.isEmpty())
            co_return std::nullopt;
        co_return std::exchange(m_data, {});
    }

private:
    QByteArray m_data;
    bool m_done = false;
};

} // namespace

std::shared_ptr<BodyStream> BodyStream::fromBytes(QByteArray data)
{
    return std::make_shared<BytesStream>(std::move(data));
}

QCoro::Task<QByteArray> BodyStream::readAll(std::shared_ptr<BodyStream> stream, ProgressCallback progress,
                                            qint64 total, qint64 limit)
{
    QByteArray body;
    while (true) {
        const std::optional<QByteArray> chunk = co_await stream->next();
        if (!chunk)
            break;
        // Dropping the stream on the way out abandons the rest of the transfer.
        if (limit >= 0 && body.size() + chunk->size() > limit)
            throw TransportError::tooLarge(limit);
        body += *chunk;
        if (progress)
            progress(body.size(), total);
    }
    co_return body;
}

} // namespace ravo::http
