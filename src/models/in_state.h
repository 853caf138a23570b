#pragma once
// The records of a list that are in one state, in the list's order (a tab of orders or
// tickets). Works for any record with hasState(State).
#include <QList>

namespace ravo::models {

template <typename Record, typename State>
QList<Record> inState(const QList<Record> &records, State state)
{
    QList<Record> matching;
    for (const Record &record : records) {
        if (record.hasState(state))
            matching << record;
    }
    return matching;
}

} // namespace ravo::models
