#pragma once
// The key-value preferences store: typed values (text, 64-bit integer, boolean), read
// synchronously from an in-memory copy, written asynchronously. A read sees a write at
// once, before it is persisted; a write that cannot be persisted stays in memory.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ravo {

class Preferences
{
public:
    using Value = std::variant<QString, qint64, bool>;

    virtual ~Preferences() = default;

    // A key holding a value of another type reads as absent: the value is dropped (logged
    // by key, never by value) and the next write persists the store without it.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    // Whatever the key holds, of any type; nothing is dropped.
    std::optional<Value> value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    QCoro::Task<bool> setString(const QString &key, const QString &value);
    QCoro::Task<bool> setInt(const QString &key, qint64 value);
    QCoro::Task<bool> setBool(const QString &key, bool value);
    QCoro::Task<bool> remove(const QString &key);

    // Called after every write that could not be persisted.
    void setPersistFailed(std::function<void()> callback) { m_persistFailed = std::move(callback); }

protected:
    explicit Preferences(QHash<QString, Value> values = {}) : m_values(std::move(values)) {}
    const QHash<QString, Value> &values() const { return m_values; }
    // Stores the whole map; true on success.
    virtual QCoro::Task<bool> persist() = 0;

private:
    template<typename T>
    std::optional<T> read(const QString &key) const;
    QCoro::Task<bool> write(const QString &key, std::optional<Value> value);

    // Mutable: a typed read drops a value of the wrong type.
    mutable QHash<QString, Value> m_values;
    std::function<void()> m_persistFailed;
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
