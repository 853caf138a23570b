#pragma once
// The transport's own small persistent state (the chosen base URL, resolved addresses),
// kept encrypted in the app's preferences store under "__cache__:<key>".
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace ravo {
class Preferences;
class RavoAES;
} // namespace ravo

namespace ravo::superio {

class Cache {
public:
    Cache();
    ~Cache();

    // The store the cache lives in: the settings store. Reads before this yield none.
    void attach(Preferences *store) { _store = store; }
    // Starts encrypting with `key` (32 bytes; default: the build's cache key). Before
    // this, values are stored as plain text.
    void init(std::optional<QByteArray> key = std::nullopt);

    // None when the key is missing, cannot be decrypted, or no store is attached yet.
    std::optional<QString> getSync(const QString &key, std::optional<QString> defaultValue = std::nullopt) const;
    // Nothing is stored when encryption fails.
    QCoro::Task<> set(const QString &key, const QString &value);
    QCoro::Task<> remove(const QString &key);

    static QString storedKey(const QString &key) { return QStringLiteral("__cache__:") + key; }

private:
    Preferences *_store = nullptr;
    std::unique_ptr<RavoAES> _aes;
};

} // namespace ravo::superio
