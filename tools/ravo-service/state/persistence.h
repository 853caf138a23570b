#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>

namespace ravo::service {

class Store;

// Keeps the account data in a JSON file, written atomically (QSaveFile) shortly after
// each change, so the demo keeps its accounts across restarts. The file is written on a
// worker thread of its own, one save after another: a flush to a busy disk (seconds right
// after a build) never holds up the requests.
class Persistence : public QObject
{
    Q_OBJECT
public:
    Persistence(Store &store, QString path, QObject *parent = nullptr);
    ~Persistence() override;

    // false with `problem` set when the file exists but cannot be used; a missing file
    // is a fresh start (returns true, `loaded` false).
    bool load(bool *loaded, QString *problem);
    void scheduleSave();
    void saveNow();

private:
    Store &_store;
    QString _path;
    QTimer _timer;
    QByteArray _lastWritten;
    QThreadPool _writer;
    bool _usable = false; // set once load() found the file readable or absent
};

} // namespace ravo::service
