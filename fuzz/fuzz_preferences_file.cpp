// A preferences file as found on disk: whatever it holds ends as a store (bad values dropped)
// or as the one open error, and every typed read of what loaded answers or reads as absent.
#include "core/json_file_preferences.h"

#include <QLoggingCategory>

using namespace ravo;

namespace {

// The store over parsed values, as the app reads it.
class ParsedPreferences final : public Preferences
{
public:
    explicit ParsedPreferences(QHash<QString, Value> values) : Preferences(std::move(values)) {}

protected:
    QCoro::Task<bool> persist() override { co_return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (QLoggingCategory::setFilterRules(QStringLiteral("*=false")), true);
    (void)quiet; // the dropped values' lines would drown libFuzzer's own
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        ParsedPreferences prefs(JsonFilePreferences::parse(bytes));
        for (const QString &key : prefs.keys()) {
            prefs.getString(key);
            prefs.getInt(key);
            prefs.getBool(key);
        }
    } catch (const PreferencesOpenError &) {
    }
    return 0;
}
