#pragma once
// The one place small values live across runs: plain keys, keys scoped to the signed-in
// user ("<id>:<key>") and values encrypted under "crp:<key>".
#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace ravo {

class Preferences;

class SettingService : public QObject
{
    Q_OBJECT
public:
    explicit SettingService(std::unique_ptr<Preferences> store, QObject *parent = nullptr);
    ~SettingService() override;

    // Opens the JSON store at path. A file that cannot be opened is moved aside as a
    // timestamped backup and a second attempt starts empty; a second failure throws.
    static QCoro::Task<std::unique_ptr<SettingService>> init(QString path, QString supportDir = {});

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    QCoro::Task<bool> setString(const QString &key, std::optional<QString> value);
    QCoro::Task<bool> setInt(const QString &key, std::optional<qint64> value);
    QCoro::Task<bool> setBool(const QString &key, bool value);

    std::optional<QString> getUserString(const QString &key) const;
    std::optional<qint64> getUserInt(const QString &key) const;
    QCoro::Task<bool> setUserString(const QString &key, std::optional<QString> value);
    QCoro::Task<bool> setUserInt(const QString &key, std::optional<qint64> value);

    std::optional<QString> getCryptString(const QString &key) const;
    // Whether an encrypted value is stored under the key, whether it decrypts or not.
    bool hasCryptString(const QString &key) const;
    QCoro::Task<bool> setCryptString(const QString &key, std::optional<QString> value);

    // The backing store, for components that keep their own entries in it (the
    // transport's "__cache__:" values).
    Preferences &store() { return *m_store; }

private:
    QString userKey(const QString &key) const;

    std::unique_ptr<Preferences> m_store;
};

} // namespace ravo
