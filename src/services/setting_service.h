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
    // Shown once a run, at the first write that does not reach the disk.
    static inline const QString cannotSaveText = QStringLiteral("無法儲存設定，請檢查磁碟空間");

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

    // Whether a write of this run could not be saved; the values stay in memory meanwhile.
    bool saveFailed() const { return m_saveFailed; }

signals:
    // The first write of this run that could not be saved (a full disk, a read-only folder).
    void firstSaveFailed();

private:
    QString userKey(const QString &key) const;

    std::unique_ptr<Preferences> m_store;
    bool m_saveFailed = false;
};

} // namespace ravo
