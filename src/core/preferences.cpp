#include "core/preferences.h"

#include "util/logger.h"

namespace ravo {

namespace {
const char *typeName(const Preferences::Value &value)
{
    switch (value.index()) {
    case 0: return "text";
    case 1: return "integer";
    default: return "boolean";
    }
}
} // namespace

template<typename T>
std::optional<T> Preferences::read(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    if (const T *value = std::get_if<T>(&*it))
        return *value;
    // Written by hand or by another version: useless to every reader of this key.
    qCWarning(lcApp).noquote() << "preference" << key << "held a" << typeName(*it) << "value: dropped";
    m_values.erase(it);
    return std::nullopt;
}

std::optional<Preferences::Value> Preferences::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional<Value>(*it);
}

std::optional<QString> Preferences::getString(const QString &key) const { return read<QString>(key); }
std::optional<qint64> Preferences::getInt(const QString &key) const { return read<qint64>(key); }
std::optional<bool> Preferences::getBool(const QString &key) const { return read<bool>(key); }

QCoro::Task<bool> Preferences::setString(const QString &key, const QString &value)
{
    return write(key, Value(value));
}

QCoro::Task<bool> Preferences::setInt(const QString &key, qint64 value)
{
    return write(key, Value(value));
}

QCoro::Task<bool> Preferences::setBool(const QString &key, bool value)
{
    return write(key, Value(value));
}

QCoro::Task<bool> Preferences::remove(const QString &key)
{
    return write(key, std::nullopt);
}

QCoro::Task<bool> Preferences::write(const QString &key, std::optional<Value> value)
{
    // The in-memory copy changes before anything is awaited, so a read right after
    // the call sees the new value.
    if (value)
        // Assigned in place: for QHash::insert's temporary variant GCC 12 at -O3 reports a
        // false maybe-uninitialized inside QString.
        m_values[key] = std::move(*value);
    else
        m_values.remove(key);
    const bool persisted = co_await persist();
    if (!persisted && m_persistFailed)
        m_persistFailed();
    co_return persisted;
}

QCoro::Task<bool> MemoryPreferences::persist()
{
    co_return true;
}

} // namespace ravo
