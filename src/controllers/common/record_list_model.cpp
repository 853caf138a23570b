/*
 * Answers row counts and index checks from recordCount().
 */
#include "controllers/common/record_list_model.h"

namespace ravo {

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

bool RecordListModel::holds(const QModelIndex &index) const
{
    return index.isValid() && index.row() >= 0 && index.row() < recordCount();
}

} // namespace ravo
