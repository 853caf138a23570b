#include "superio/cache.h"

#include "core/preferences.h"
#include "util/aes.h"

#include <algorithm>

namespace ravo::superio {

Cache::Cache() = default;
Cache::~Cache() = default;

void Cache::init(std::optional<QByteArray> key)
{
    _aes = std::make_unique<RavoAES>(key.value_or(QByteArray(RAVO_CACHE_KEY)));
}

namespace {
bool hasControlCharacters(const QByteArray &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
}
} // namespace

std::optional<QString> Cache::getSync(const QString &key, std::optional<QString> defaultValue) const
{
    if (!_store)
        return std::nullopt;
    const std::optional<QString> stored = _store->getString(storedKey(key));
    if (!stored)
        return defaultValue;
    if (!_aes)
        return stored;
    // What we stored is always printable text: anything else was written under another key
    // (wrong-key garbage passes the padding check now and then, and is even UTF-8 at times).
    const std::optional<QByteArray> plain = _aes->decryptToBytes(*stored);
    if (!plain || !QUtf8StringView(*plain).isValidUtf8() || hasControlCharacters(*plain))
        return defaultValue;
    return QString::fromUtf8(*plain);
}

QCoro::Task<> Cache::set(const QString &key, const QString &value)
{
    if (!_store)
        co_return;
    const std::optional<QString> stored = _aes ? _aes->encrypt(value) : std::optional<QString>(value);
    if (stored)
        co_await _store->setString(storedKey(key), *stored);
}

QCoro::Task<> Cache::remove(const QString &key)
{
    if (_store)
        co_await _store->remove(storedKey(key));
}

} // namespace ravo::superio
