/*
 * Sends requests by running the curl program and turns its output into an HttpResult. call() puts
 * the identity in the query and the form in the body, while admin() sends JSON to the admin
 * address. signUp() and login() chain two calls: the udid from the first goes into the query of
 * the second, whose answer supplies the id and token.
 */
#include "curl_client.h"

#include "service_process.h"

#include <QJsonDocument>
#include <QProcess>
#include <QUrl>

namespace ravo::testing {

QJsonObject HttpResult::json() const
{
    // A body that is not a JSON object gives an empty one, so errorCode() is then 0.
    return QJsonDocument::fromJson(body).object();
}

HttpResult runCurl(const QStringList &arguments, const QByteArray &input)
{
    QProcess curl;
    // The -w format adds a last line after the body, such as "2 200", which is split off again
    // below.
    curl.start("curl", QStringList{"-s", "-k", "-w", "\n%{http_version} %{http_code}"} + arguments);
    if (!input.isEmpty())
        curl.write(input);
    // With "@-" curl reads its body until end of input, so the channel must be closed or it would
    // wait on.
    curl.closeWriteChannel();
    HttpResult result;
    // Without a finished curl the result keeps its defaults, exit code -1 and status 0.
    if (!curl.waitForFinished(30000)) {
        curl.kill();
        curl.waitForFinished();
        return result;
    }
    result.exitCode = curl.exitCode();
    QByteArray out = curl.readAllStandardOutput();
    // The body may hold newlines of its own, so only the last one separates the trailer.
    const qsizetype trailer = out.lastIndexOf('\n');
    const QList<QByteArray> status = out.mid(trailer + 1).split(' ');
    if (status.size() == 2) {
        result.httpVersion = status[0];
        result.status = status[1].toInt();
    }
    result.body = out.left(trailer);
    return result;
}

QByteArray encodeForm(const Form &form)
{
    QByteArray body;
    for (const auto &[name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        // Encoding keeps separators inside a value apart from the real ones: a = "x&y" and b = "1"
        // give "a=x%26y&b=1".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QString Identity::query() const
{
    QString query = QStringLiteral("version=1.0.0&version_code=1&os=linux&os_version=12&manufacturer=Test&model=Rig"
                                   "&channel=1&channel_type=0");
    // Missing values go out as "0": a default Identity ends in "&udid=0&id=0&token=0".
    query += "&udid=" + (udid.isEmpty() ? QStringLiteral("0") : udid);
    query += QStringLiteral("&id=%1&token=%2").arg(id).arg(token.isEmpty() ? QStringLiteral("0") : token);
    return query;
}

HttpResult ServiceClient::call(const QString &path, const Form &form, const Identity &who) const
{
    const QString url = m_service.baseUrl() + "/api/" + path + '?' + who.query();
    if (form.isEmpty())
        return runCurl({"--http2", "-X", "POST", url});
    return runCurl({"--http2", "-H", "content-type: application/x-www-form-urlencoded", "--data-binary", "@-", url},
                   encodeForm(form));
}

HttpResult ServiceClient::admin(const QByteArray &method, const QString &path, const QJsonObject &body) const
{
    QStringList arguments{"-X", QString::fromLatin1(method), m_service.adminUrl() + path};
    if (body.isEmpty())
        return runCurl(arguments);
    return runCurl(arguments + QStringList{"-H", "content-type: application/json", "--data-binary", "@-"},
                   QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QString ServiceClient::udid(const QString &fingerprint) const
{
    return call("v1/users/udid", {{"fingerprint", fingerprint}}).result().toString();
}

Identity ServiceClient::signUp(const QString &fingerprint) const
{
    Identity who;
    who.udid = udid(fingerprint);
    const QJsonObject session = call("v1/users/register", {}, who).result().toObject();
    who.id = session.value("id").toInt();
    who.token = session.value("token").toString();
    return who;
}

Identity ServiceClient::login(const QString &account, const QString &password, const QString &fingerprint) const
{
    Identity who;
    who.udid = udid(fingerprint);
    const QJsonObject session = call("v1/users/login", {{"username", account}, {"password", password}}, who).result().toObject();
    who.id = session.value("id").toInt();
    who.token = session.value("token").toString();
    return who;
}

} // namespace ravo::testing
