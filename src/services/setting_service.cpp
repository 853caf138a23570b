/*
 * Reads and writes small values through one Preferences store, with key schemes and encryption
 * layered on top. The user-scoped calls put the stored user id before the key; the encrypted ones
 * put a prefix before it and pass the text through RavoAES. Both then use the plain getters and
 * setters, where an absent optional means that the key is removed.
 */
#include "services/setting_service.h"

#include "core/json_file_preferences.h"
#include "util/aes.h"
#include "util/logger.h"

#include <QDateTime>
#include <QFile>

namespace ravo {

namespace {

// Keeps encrypted entries apart from plain ones: the key "token" becomes "crp:token", so both can
// exist side by side.
const QString cryptPrefix = QStringLiteral("crp:");

// Keeps an unreadable store next to itself instead of deleting it.
void moveAside(const QString &path)
{
    // The UTC time down to the millisecond keeps backup names apart, which matters because
    // QFile::rename does not overwrite an existing file.
    const QString backup = path + QStringLiteral(".corrupt-")
                           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    if (QFile::rename(path, backup))
        qCWarning(lcApp) << "unreadable preferences kept as" << backup;
    else
        qCWarning(lcApp) << "unreadable preferences could not be moved aside:" << path;
}

} // namespace

SettingService::SettingService(std::unique_ptr<Preferences> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    m_store->setPersistFailed([this] {
        // std::exchange sets the flag and returns its old value, so only the first failed write
        // emits the signal; later ones find the flag already true.
        if (!std::exchange(m_saveFailed, true))
            emit firstSaveFailed();
    });
}

SettingService::~SettingService() = default;

QCoro::Task<std::unique_ptr<SettingService>> SettingService::init(QString path, QString supportDir)
{
    std::unique_ptr<Preferences> store;
    try {
        store = JsonFilePreferences::open(path);
    } catch (const PreferencesOpenError &e) {
        qCWarning(lcApp) << "open preferences failed:" << e.what();
        // The file has to leave the path before the second open, which would otherwise meet the
        // same content again.
        moveAside(path);
        store = JsonFilePreferences::open(path);
    }
    if (!supportDir.isEmpty())
        qCInfo(lcApp).noquote() << "support directory: " + supportDir;
    co_return std::make_unique<SettingService>(std::move(store));
}

std::optional<QString> SettingService::getString(const QString &key) const { return m_store->getString(key); }
std::optional<qint64> SettingService::getInt(const QString &key) const { return m_store->getInt(key); }
std::optional<bool> SettingService::getBool(const QString &key) const { return m_store->getBool(key); }

QCoro::Task<bool> SettingService::setString(const QString &key, std::optional<QString> value)
{
    return value ? m_store->setString(key, *value) : m_store->remove(key);
}

QCoro::Task<bool> SettingService::setInt(const QString &key, std::optional<qint64> value)
{
    return value ? m_store->setInt(key, *value) : m_store->remove(key);
}

QCoro::Task<bool> SettingService::setBool(const QString &key, bool value)
{
    return m_store->setBool(key, value);
}

// Builds the scoped key from the plain "id" setting: with id 42, "theme" becomes "42:theme", and
// with no id stored it becomes "0:theme". The id itself must therefore stay under a plain key.
QString SettingService::userKey(const QString &key) const
{
    // Read at every call: after another user signs in, the same getter reads their value.
    return QString::number(getInt(QStringLiteral("id")).value_or(0)) + u':' + key;
}

std::optional<QString> SettingService::getUserString(const QString &key) const { return getString(userKey(key)); }
std::optional<qint64> SettingService::getUserInt(const QString &key) const { return getInt(userKey(key)); }

QCoro::Task<bool> SettingService::setUserString(const QString &key, std::optional<QString> value)
{
    return setString(userKey(key), std::move(value));
}

QCoro::Task<bool> SettingService::setUserInt(const QString &key, std::optional<qint64> value)
{
    return setInt(userKey(key), value);
}

std::optional<QString> SettingService::getCryptString(const QString &key) const
{
    const auto stored = getString(cryptPrefix + key);
    if (!stored)
        return std::nullopt;
    return RavoAES::settings().decrypt(*stored);
}

bool SettingService::hasCryptString(const QString &key) const
{
    return m_store->contains(cryptPrefix + key);
}

QCoro::Task<bool> SettingService::setCryptString(const QString &key, std::optional<QString> value)
{
    const QString fullKey = cryptPrefix + key;
    // A failed encryption removes the old value rather than leave a stale one.
    const auto stored = value ? RavoAES::settings().encrypt(*value) : std::nullopt;
    // An absent value takes the same way as a failed encryption: stored is then none, and
    // setString removes the entry.
    return setString(fullKey, stored);
}

} // namespace ravo
