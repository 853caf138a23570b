/*
 * Runs a real nginx out of a temporary directory for the tests. The constructor writes the served
 * files and the configuration, picks a port per site, starts the process and returns once the last
 * site accepts a TCP connection. Requests are observed through the access log alone, which is
 * parsed afresh on each call. The destructor stops the process while the directory it writes to
 * still exists.
 */
#include "nginx_server.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

namespace ravo::test {

namespace {

quint16 freePort()
{
    // Port 0 lets the system choose. The probe stops listening on return, which leaves the port
    // for nginx to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

NginxServer::NginxServer(QList<NginxSite> sites) : _sites(std::move(sites))
{
    const QString d = _dir.path();
    QDir().mkpath(d + "/www/api");
    QDir().mkpath(d + "/tmp");
    QFile status(d + "/www/api/status");
    status.open(QIODevice::WriteOnly);
    status.write(R"({"status":"ok"})");
    status.close();
    QFile big(d + "/www/big");
    big.open(QIODevice::WriteOnly);
    big.write(bigFile());
    big.close();

    QString servers;
    for (NginxSite &site : _sites) {
        site.port = freePort();
        servers += QStringLiteral(R"(
    server {
        listen 127.0.0.1:%1 ssl%2;
        ssl_certificate %3;
        ssl_certificate_key %4;
        root %5/www;
        location = /api/status { default_type application/json; }
        location = /created { return 201 "created"; }
        location = /moved { return 301 /api/status; }
    }
)")
                       .arg(site.port)
                       .arg(site.http2 ? QStringLiteral(" http2") : QString())
                       .arg(site.certificate.certificate, site.certificate.key, d);
    }
    // Without daemon and master process, the process started here is the one that serves and that
    // terminate() reaches. readLog() relies on the order and number of the fields in log_format,
    // so change both together.
    const QString config = QStringLiteral(R"(
daemon off;
master_process off;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 1024; }
http {
    log_format conn '$connection $ssl_server_name $server_protocol $request_method $uri $status $request_length';
    access_log %1/access.log conn;
    client_body_temp_path %1/tmp/body;
    proxy_temp_path %1/tmp/proxy;
    fastcgi_temp_path %1/tmp/fastcgi;
    uwsgi_temp_path %1/tmp/uwsgi;
    scgi_temp_path %1/tmp/scgi;
    keepalive_timeout 60s;
    keepalive_requests 1000000;
    http2_max_concurrent_streams 256;
%2
}
)")
                               .arg(d, servers);
    QFile file(d + "/nginx.conf");
    file.open(QIODevice::WriteOnly);
    file.write(config.toUtf8());
    file.close();

    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("nginx"), {"-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"});
    if (!_process.waitForStarted(5000))
        throw std::runtime_error("nginx did not start");
    // A started process may not listen yet, so try up to 50 times with 100 ms pauses. last() needs
    // at least one site in the list.
    for (int i = 0; i < 50; ++i) {
        if (accepts(_sites.last().port))
            return;
        QThread::msleep(100);
    }
    throw std::runtime_error("nginx does not accept connections");
}

NginxServer::~NginxServer()
{
    _process.terminate();
    if (!_process.waitForFinished(5000))
        _process.kill();
    _process.waitForFinished(2000);
}

QByteArray NginxServer::bigFile() const
{
    QByteArray data;
    data.reserve(bigSize);
    // Counting lines ("0", "1", "2" and so on) make the content reproducible, and a lost or
    // swapped part shows up in a comparison. The last line is cut at bigSize.
    for (qint64 i = 0; data.size() < bigSize; ++i)
        data += QByteArray::number(i) + '\n';
    data.truncate(bigSize);
    return data;
}

QList<AccessLogLine> NginxServer::accessLog(qsizetype atLeast) const
{
    QList<AccessLogLine> lines = readLog();
    // With atLeast 0 the first read is returned at once. After 30 rounds the lines found so far
    // are returned, so callers check the count themselves.
    for (int i = 0; i < 30 && lines.size() < atLeast; ++i) {
        QThread::msleep(100);
        lines = readLog();
    }
    return lines;
}

QList<AccessLogLine> NginxServer::readLog() const
{
    QFile file(_dir.path() + "/access.log");
    QList<AccessLogLine> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QList<QByteArray> f = raw.split(' ');
        // The text after the final newline splits into a single empty field and is skipped here.
        if (f.size() < 7)
            continue;
        lines.append({f[0].toLongLong(), QString::fromLatin1(f[1]), QString::fromLatin1(f[2]), QString::fromLatin1(f[3]),
                      QString::fromLatin1(f[4]), f[5].toInt(), f[6].toLongLong()});
    }
    return lines;
}

} // namespace ravo::test
