#pragma once
// Who is signed in: the user id and the session token every authenticated call carries.
#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace ravo {

class SettingService;

class SessionService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id NOTIFY changed)
    Q_PROPERTY(QString token READ token NOTIFY changed)
    Q_PROPERTY(bool isLogged READ isLogged NOTIFY changed)
public:
    // Loads id and token; a plain token left by an earlier version is re-stored encrypted.
    static std::unique_ptr<SessionService> create(SettingService &settings);

    qint64 id() const { return m_id; }
    QString token() const { return m_token; }
    bool isLogged() const { return !m_token.isEmpty(); }

    // Sets the token, and the id when one is given; completes when both are stored.
    QCoro::Task<> setToken(QString token, std::optional<qint64> id = std::nullopt);
    // Signs out locally: the token goes, the id stays (user-scoped settings keep their owner).
    QCoro::Task<> clearToken();

signals:
    void changed();

private:
    explicit SessionService(SettingService &settings);

    SettingService &m_settings;
    qint64 m_id = 0;
    QString m_token;
};

} // namespace ravo
