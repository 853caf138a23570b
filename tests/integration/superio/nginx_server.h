#pragma once
// nginx on 127.0.0.1 for the transport's tests, one server block per certificate and
// protocol set, with an access log that names each request's TCP connection and TLS
// server name.
#include "test_pki.h"

#include <QProcess>

namespace ravo::test {

struct NginxSite {
    CertificateFiles certificate;
    bool http2 = true;
    quint16 port = 0; // filled by start()
};

struct AccessLogLine {
    qint64 connection = 0;
    QString serverName; // SNI, "-" when none was sent
    QString protocol;   // HTTP/2.0, HTTP/1.1
    QString method;
    QString uri;
    int status = 0;
    qint64 requestLength = 0;
};

class NginxServer {
public:
    // Serves /api/status (200), /created (201), /moved (301 to /api/status), /big (a file of
    // `bigSize` bytes); any other path 404.
    static constexpr qint64 bigSize = 8 * 1024 * 1024;

    explicit NginxServer(QList<NginxSite> sites);
    ~NginxServer();

    quint16 port(int site) const { return _sites.at(site).port; }
    // nginx logs a request after answering it: waits up to 3 s for `atLeast` lines.
    QList<AccessLogLine> accessLog(qsizetype atLeast = 0) const;
    QByteArray bigFile() const;
    QString dir() const { return _dir.path(); }

private:
    QList<AccessLogLine> readLog() const;

    QTemporaryDir _dir;
    QList<NginxSite> _sites;
    QProcess _process;
};

} // namespace ravo::test
