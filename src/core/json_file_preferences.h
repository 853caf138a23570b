#pragma once
// Preferences kept in one JSON file, rewritten atomically on every change.
#include "core/preferences.h"
#include "util/ordered_file_writer.h"

#include <memory>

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

protected:
    QCoro::Task<bool> persist() override;

private:
    JsonFilePreferences(QString path, QHash<QString, Value> values);

    QString m_path;
    // The disk's flush can take seconds on a busy machine: it never holds up the event loop.
    OrderedFileWriter m_writer;
};

} // namespace ravo
