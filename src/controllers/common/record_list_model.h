#pragma once
// A tab's list of service records (orders, tickets): replaced as a whole after each load, with
// a count QML can bind to.
#include <QAbstractListModel>
#include <QList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace ravo {

// Subclasses name this base with its namespace: the QML type registrar only links a
// prototype written in full, and without it qmllint does not know their count.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(recordCount()); }
    int rowCount(const QModelIndex &parent = {}) const final;

signals:
    void countChanged();

protected:
    virtual qsizetype recordCount() const = 0;
    // Whether `index` is one of the rows.
    bool holds(const QModelIndex &index) const;

    // Puts `incoming` in place of `records` as one reset of the model.
    template<class Record>
    void replace(QList<Record> &records, QList<Record> incoming)
    {
        const bool countChanges = incoming.size() != records.size();
        beginResetModel();
        records = std::move(incoming);
        endResetModel();
        if (countChanges)
            emit countChanged();
    }
};

} // namespace ravo
