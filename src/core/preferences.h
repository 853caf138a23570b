#pragma once
// The key-value preferences store: typed values (text, 64-bit integer, boolean), read
// synchronously from an in-memory copy, written asynchronously. A read sees a write at
// once, before it is persisted.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

namespace ravo {

// A typed read of a key that holds a value of another type.
class PreferencesTypeError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class Preferences
{
public:
    using Value = std::variant<QString, qint64, bool>;

    virtual ~Preferences() = default;

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    QCoro::Task<bool> setString(const QString &key, const QString &value);
    QCoro::Task<bool> setInt(const QString &key, qint64 value);
    QCoro::Task<bool> setBool(const QString &key, bool value);
    QCoro::Task<bool> remove(const QString &key);

protected:
    explicit Preferences(QHash<QString, Value> values = {}) : m_values(std::move(values)) {}
    const QHash<QString, Value> &values() const { return m_values; }
    // Stores the whole map; true on success.
    virtual QCoro::Task<bool> persist() = 0;

private:
    template<typename T>
    std::optional<T> read(const QString &key) const;
    QCoro::Task<bool> write(const QString &key, std::optional<Value> value);

    QHash<QString, Value> m_values;
};

// Lives in memory only: for tests and as a last resort.
class MemoryPreferences final : public Preferences
{
public:
    MemoryPreferences() = default;

protected:
    QCoro::Task<bool> persist() override;
};

} // namespace ravo
