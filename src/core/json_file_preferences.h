#pragma once
// Preferences kept in one JSON file, rewritten atomically on every change.
#include "core/preferences.h"
#include "util/ordered_file_writer.h"

#include <memory>
#include <stdexcept>

namespace ravo {

// The file exists but cannot be read or is not a preferences document.
class PreferencesOpenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class JsonFilePreferences final : public Preferences
{
public:
    // Loads the file; a missing file is an empty store. Throws PreferencesOpenError.
    static std::unique_ptr<JsonFilePreferences> open(const QString &path);

    QString path() const { return m_path; }

    // The values of a preferences document; one that does not decode is dropped (logged by
    // key, never by value). Throws PreferencesOpenError when it is no preferences document.
    static QHash<QString, Value> parse(const QByteArray &document);

protected:
    QCoro::Task<bool> persist() override;

private:
    JsonFilePreferences(QString path, QHash<QString, Value> values);

    QString m_path;
    // The disk's flush can take seconds on a busy machine: it never holds up the event loop.
    OrderedFileWriter m_writer;
};

} // namespace ravo
