#pragma once
// Replaces a file the app owns without ever losing the old one: the new content goes to a
// temporary file beside it (readable by its owner only), each step is checked (every byte
// written, the flush, the sync to disk, the size on disk, the device's error state) and the
// rename happens only after all of them succeeded. On any failure the old file stays byte for
// byte and the failing step is logged by path. QSaveFile alone is not enough: Qt 6.4's
// commit() can report success after a write failed (a full disk).
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace ravo {

class CheckedFile
{
public:
    enum class Folder {
        makePrivate, // the app's own folders: made when missing, 0700
        asIs,        // a folder the app shares (the temporary folder): never touched
    };

    // Without a successful commit() the temporary file is dropped with the object.
    explicit CheckedFile(const QString &path, Folder folder = Folder::makePrivate);
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    // Makes the private folder when missing (see Folder) and opens the temporary file.
    bool open();
    // All of `bytes` or false; after a failure every later step fails too.
    bool write(QByteArrayView bytes);
    // Flush, sync, size check, then the rename over the old file.
    bool commit();

    // What failed, for a log line or an error message; empty while nothing did.
    const QString &errorString() const { return m_error; }

    // The whole file in one go: open, write, commit.
    static bool writeWhole(const QString &path, QByteArrayView content, QString *error = nullptr);

private:
    bool fail(const char *step, const QString &reason);

    QSaveFile m_file;
    Folder m_folder;
    qint64 m_written = 0;
    bool m_failed = false;
    QString m_error;
};

} // namespace ravo
