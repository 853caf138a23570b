#pragma once
// The application's log on disk: one line per message, in a folder only the user can read.
// When the current file passes its size it becomes <name>.1.log (the older ones move up, the
// oldest is dropped), so a few files of about that size hold the last runs. Lines may come
// from any thread.
#include "util/app_api.h"
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

namespace ravo {

class RAVO_APP_API LogFile : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;
    static constexpr int defaultFiles = 3;

    // The folder is made (owner-only) on the first line. `files` counts the current one.
    explicit LogFile(QString folder, qint64 maxBytes = defaultMaxBytes, int files = defaultFiles,
                     QObject *parent = nullptr);
    ~LogFile() override;

    // Where the app keeps it: the user's state folder (XDG) on Linux, ~/Library/Logs on macOS.
    static QString defaultFolder();

    // Appends one line; a failing disk drops the line (logging must never stop the app).
    void write(const QString &line);
    // The last `count` lines, oldest first, across the current and the previous file.
    QStringList tail(int count) const;
    // The current file; the older ones are <base>.<n>.log beside it.
    QString currentPath() const;

private:
    QString rotatedPath(int index) const;
    bool openCurrent();
    void rotate();

    QString m_folder;
    qint64 m_maxBytes;
    int m_files;
    mutable std::mutex m_mutex;
    QFile m_file;
};

} // namespace ravo
