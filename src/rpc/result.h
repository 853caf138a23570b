#pragma once
// Turning a call's result into what the caller gets. Mapping runs after the reply came,
// on values only, so module objects need not outlive their calls.
#include "models/record_reader.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>

#include <type_traits>

namespace ravo::rpc {

template<class Map>
auto mapResult(QCoro::Task<QJsonValue> call, Map map) -> QCoro::Task<std::invoke_result_t<Map, const QJsonValue &>>
{
    co_return map(co_await std::move(call));
}

inline QCoro::Task<> ignoreResult(QCoro::Task<QJsonValue> call)
{
    co_await std::move(call);
}

// Reads the result as one record; `path` names the method in error messages.
template<class Record>
auto record(QString path)
{
    return [path = std::move(path)](const QJsonValue &result) { return Record::fromJson(result, path); };
}

// Reads the result as a list of records.
template<class Record>
auto records(QString path)
{
    return [path = std::move(path)](const QJsonValue &result) {
        return models::RecordReader::listOf(result, path, [](const QJsonValue &item, const QString &itemPath) {
            return Record::fromJson(item, itemPath);
        });
    };
}

} // namespace ravo::rpc
