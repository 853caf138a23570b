#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QStringList>

namespace ravo::testing {

class ServiceProcess;

using Form = QList<QPair<QString, QString>>;

struct HttpResult
{
    int exitCode = -1;         // curl's exit code (0 = a reply came)
    int status = 0;            // HTTP status
    QByteArray httpVersion;    // "2" or "1.1"
    QByteArray body;

    QJsonObject json() const;
    QJsonValue result() const { return json().value("result"); }
    int errorCode() const { return json().value("error").toObject().value("code").toInt(); }
    QString errorMessage() const { return json().value("error").toObject().value("message").toString(); }
};

// Runs curl with the given arguments (plus -s -k and a status trailer) and parses the reply.
HttpResult runCurl(const QStringList &arguments, const QByteArray &input = {});

QByteArray encodeForm(const Form &form);

// Who calls: the identity query parameters the client sends.
struct Identity
{
    QString udid;
    int id = 0;
    QString token;

    QString query() const;
};

// The JSON-RPC calls and admin requests the tests make, through curl --http2.
class ServiceClient
{
public:
    explicit ServiceClient(const ServiceProcess &service) : m_service(service) {}

    // POST /api/<path>?<identity> with the form as body (no body when `form` is empty).
    HttpResult call(const QString &path, const Form &form = {}, const Identity &who = {}) const;
    HttpResult admin(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const;

    Identity signUp(const QString &fingerprint) const; // users.udid + users.register
    Identity login(const QString &account, const QString &password, const QString &fingerprint) const;
    QString udid(const QString &fingerprint) const;

private:
    const ServiceProcess &m_service;
};

// The seeded accounts' password (a build option of ravo-service).
inline const QString kDemoPassword = QStringLiteral(RAVO_SERVICE_DEMO_PASSWORD);

} // namespace ravo::testing
