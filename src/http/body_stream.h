#pragma once
// A response body delivered in chunks as it arrives. Dropping the stream before its end
// abandons the transfer.
#include "http/options.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ravo::http {

class BodyStream {
public:
    virtual ~BodyStream() = default;

    // The next chunk, or none at the end of the body. Throws TransportError (receive
    // timeout, lost connection, cancellation).
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;

    // A stream over bytes already at hand (answers made by interceptors, tests).
    static std::shared_ptr<BodyStream> fromBytes(QByteArray data);

    // Reads the whole body, reporting progress against `total` (-1: unknown). Throws like
    // next(), and TransportError::tooLarge once the body passes `limit` (-1: none).
    static QCoro::Task<QByteArray> readAll(std::shared_ptr<BodyStream> stream, ProgressCallback progress = {},
                                           qint64 total = -1, qint64 limit = -1);
};

} // namespace ravo::http
