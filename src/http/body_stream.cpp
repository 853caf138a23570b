#include "http/body_stream.h"

namespace ravo::http {

namespace {

class BytesStream : public BodyStream {
public:
    explicit BytesStream(QByteArray data) : _data(std::move(data)) {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (_done)
            co_return std::nullopt;
        _done = true;
        if (_data.isEmpty())
            co_return std::nullopt;
        co_return std::exchange(_data, {});
    }

private:
    QByteArray _data;
    bool _done = false;
};

} // namespace

std::shared_ptr<BodyStream> BodyStream::fromBytes(QByteArray data)
{
    return std::make_shared<BytesStream>(std::move(data));
}

QCoro::Task<QByteArray> BodyStream::readAll(std::shared_ptr<BodyStream> stream, ProgressCallback progress,
                                            qint64 total)
{
    QByteArray body;
    while (true) {
        const std::optional<QByteArray> chunk = co_await stream->next();
        if (!chunk)
            break;
        body += *chunk;
        if (progress)
            progress(body.size(), total);
    }
    co_return body;
}

} // namespace ravo::http
