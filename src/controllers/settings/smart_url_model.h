#pragma once
// The user's smart-mode rules as the rule screens list them: all direct rules first, then
// all proxy rules, each strategy in the order the rules were added; with the marks of the
// list's edit mode.
#include "proxy/user_rules.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

struct SmartUrl
{
    proxy::RuleStrategy strategy = proxy::RuleStrategy::proxy;
    QString domain;
    bool operator==(const SmartUrl &) const = default;
};

class SmartUrlModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("kept by the smart-mode rule controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { DomainRole = Qt::UserRole + 1, StrategyRole, SelectedRole };

    explicit SmartUrlModel(QObject *parent = nullptr);

    const QList<SmartUrl> &rules() const { return m_rules; }
    QStringList domains(proxy::RuleStrategy strategy) const;
    void reset(QList<SmartUrl> rules);
    // index -1 adds; otherwise replaces the rule there. A rule that changes strategy (or a
    // new one) becomes the last of its strategy. False when nothing changed.
    bool modify(int index, const SmartUrl &rule);
    // Removes the rules at these rows; false when none of them was in the list.
    bool removeRules(QList<int> rows);

    bool isSelected(int row) const { return m_selected.contains(row); }
    void setSelected(int row, bool selected);
    QList<int> selectedRows() const;
    void clearSelection();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    int insertionRow(proxy::RuleStrategy strategy) const;

    QList<SmartUrl> m_rules;
    QSet<int> m_selected;
};

} // namespace ravo
