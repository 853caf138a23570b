#pragma once
// What the app keeps on disk (settings with the session token, the transport's cache, the
// connection record, cached pictures) is its owner's alone: files 0600, their folders 0700.
#include <QString>

class QSaveFile;

namespace ravo {

// Creates `folder` and any missing parents as 0700, and tightens `folder` itself when an
// earlier version left it readable by others. False when it cannot be made or tightened.
bool ensurePrivateFolder(const QString &folder);

// Opens `file` for writing with its new content readable by its owner only: the permissions
// are set before the first byte is written, so the committed file is never readable by
// others, not even for a moment. The folder is left as it is (the temporary folder).
bool openOwnerOnly(QSaveFile &file);

// The same in a private folder, made or tightened first.
bool openPrivate(QSaveFile &file);

// Tightens a file an earlier version left readable by others (logged once, by name only).
// Nothing happens when the file does not exist.
bool tightenPrivateFile(const QString &path);

} // namespace ravo
