/*
 * Holds the rules in one list grouped by strategy, with the selection kept beside it as a set of
 * row numbers. Every change to the list is bracketed by the begin and end calls Qt requires or
 * followed by dataChanged, so attached views stay in step. Because marks are row numbers, a reset
 * or removal drops them all.
 */
#include "controllers/settings/smart_url_model.h"

#include <algorithm>
#include <functional>

namespace ravo {

SmartUrlModel::SmartUrlModel(QObject *parent) : QAbstractListModel(parent) {}

QStringList SmartUrlModel::domains(proxy::RuleStrategy strategy) const
{
    QStringList domains;
    for (const SmartUrl &rule : m_rules) {
        if (rule.strategy == strategy)
            domains << rule.domain;
    }
    return domains;
}

void SmartUrlModel::reset(QList<SmartUrl> rules)
{
    beginResetModel();
    m_rules = std::move(rules);
    m_selected.clear();
    endResetModel();
    emit countChanged();
}

// Finds the first rule of a higher strategy number, or the end. With two direct and three proxy
// rules, a new direct rule goes to row 2 and a new proxy rule to row 5.
int SmartUrlModel::insertionRow(proxy::RuleStrategy strategy) const
{
    const auto after = std::find_if(m_rules.cbegin(), m_rules.cend(),
                                    [strategy](const SmartUrl &rule) { return int(rule.strategy) > int(strategy); });
    return int(after - m_rules.cbegin());
}

bool SmartUrlModel::modify(int index, const SmartUrl &rule)
{
    if (index >= m_rules.size() || index < -1)
        return false;
    if (index >= 0) {
        if (m_rules[index] == rule)
            return false;
        // Same strategy means the same group, so the rule is replaced in place and keeps its row
        // and mark.
        if (m_rules[index].strategy == rule.strategy) {
            m_rules[index] = rule;
            emit dataChanged(this->index(index), this->index(index));
            return true;
        }
        // The old row must go before the new one is computed: moving row 1 of two direct and three
        // proxy rules to proxy leaves four rows, so it lands at row 4.
        removeRules({index});
    }
    const int row = insertionRow(rule.strategy);
    beginInsertRows({}, row, row);
    m_rules.insert(row, rule);
    endInsertRows();
    emit countChanged();
    return true;
}

bool SmartUrlModel::removeRules(QList<int> rows)
{
    // Removing from the bottom up keeps the remaining row numbers valid. Rows {1, 3, 3} become 3,
    // 1; without dropping the duplicate, the second 3 would remove the rule that had moved up from
    // row 4.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    for (int row : rows) {
        if (row < 0 || row >= m_rules.size())
            continue;
        beginRemoveRows({}, row, row);
        m_rules.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed) {
        // Marks belong to positions, which have moved.
        m_selected.clear();
        emit countChanged();
    }
    return removed;
}

void SmartUrlModel::setSelected(int row, bool selected)
{
    if (row < 0 || row >= m_rules.size() || isSelected(row) == selected)
        return;
    if (selected)
        m_selected.insert(row);
    else
        m_selected.remove(row);
    emit dataChanged(index(row), index(row), {SelectedRole});
}

QList<int> SmartUrlModel::selectedRows() const
{
    QList<int> rows(m_selected.cbegin(), m_selected.cend());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SmartUrlModel::clearSelection()
{
    // The rows are copied and the set emptied before the first signal, so a view that reads back
    // already sees every mark gone.
    const QList<int> rows = selectedRows();
    m_selected.clear();
    for (int row : rows)
        emit dataChanged(index(row), index(row), {SelectedRole});
}

int SmartUrlModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_rules.size());
}

QVariant SmartUrlModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rules.size())
        return {};
    const SmartUrl &rule = m_rules[index.row()];
    switch (role) {
    case DomainRole: return rule.domain;
    case StrategyRole: return int(rule.strategy);
    case SelectedRole: return isSelected(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> SmartUrlModel::roleNames() const
{
    return {{DomainRole, "domain"}, {StrategyRole, "strategy"}, {SelectedRole, "selected"}};
}

} // namespace ravo
