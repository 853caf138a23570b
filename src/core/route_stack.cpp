/*
 * Presents the navigator's entries as a flat list model, with row 0 at the bottom of the stack and
 * the last row at the top. Each change is bracketed by the begin and end calls that tell views
 * which single row comes or goes. The entries are plain pointers, and this class never deletes
 * them.
 */
#include "core/route_stack.h"

#include "core/navigator.h"

#include <algorithm>

namespace ravo {

RouteStack::RouteStack(QObject *parent) : QAbstractListModel(parent) {}

void RouteStack::append(RouteEntry *entry)
{
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.push_back(entry);
    endInsertRows();
}

bool RouteStack::remove(RouteEntry *entry)
{
    const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end())
        return false;
    const int row = int(it - m_entries.begin());
    beginRemoveRows({}, row, row);
    m_entries.erase(it);
    endRemoveRows();
    return true;
}

int RouteStack::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RouteStack::data(const QModelIndex &index, int role) const
{
    if (role != EntryRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The conversion to QObject needs the complete RouteEntry type, hence the navigator.h include.
    return QVariant::fromValue<QObject *>(m_entries[size_t(index.row())]);
}

QHash<int, QByteArray> RouteStack::roleNames() const
{
    return {{EntryRole, "entry"}};
}

} // namespace ravo
