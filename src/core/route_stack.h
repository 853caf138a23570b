#pragma once
// The navigator's entries as a list model: screens add and drop one delegate per push or
// pop, so the pages below the top keep their state (a plain list property would make
// QML rebuild every page on each change).
#include <QAbstractListModel>

#include <vector>

namespace ravo {

class RouteEntry;

class RouteStack : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    explicit RouteStack(QObject *parent = nullptr);

    const std::vector<RouteEntry *> &entries() const { return m_entries; }
    void append(RouteEntry *entry);
    // False when the entry is not on the stack.
    bool remove(RouteEntry *entry);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<RouteEntry *> m_entries;
};

} // namespace ravo
