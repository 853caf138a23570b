#pragma once
// Serves the proxy auto-config file for smart mode at http://127.0.0.1:<port>/gfwlist.pac, built
// from the PAC template and the user's rule files. Like the proxy listener it listens on the
// loopback address only.
#include "proxy/server/socket_error.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace ravo::proxy {

class PacServer : public QObject
{
    Q_OBJECT
public:
    static const QString pacPath;
    // Where the app's resources keep the template.
    static const QString defaultTemplatePath;
    // The application-support directory, where the rule editor writes its files.
    static QString defaultRulesDir();

    // Port 0 picks a free port. proxyPort is the SOCKS5 port written into the file.
    PacServer(quint16 port, quint16 proxyPort, QString rulesDir = defaultRulesDir(),
              QString templatePath = defaultTemplatePath);
    ~PacServer() override;

    // Reads the rule files, binds and starts serving; throws SocketError with the bind error.
    QCoro::Task<> start();
    QCoro::Task<> stop();

    bool isListening() const;
    quint16 port() const;
    quint16 proxyPort() const { return m_proxyPort; }

    // A client that has not sent a whole request by then is dropped.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(10);
    QString pacUrl() const;

private:
    void readUsrCfg();
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &request);

    quint16 m_port;
    quint16 m_proxyPort;
    QString m_rulesDir;
    QString m_templatePath;
    QByteArray m_directRules;
    QByteArray m_proxyRules;
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace ravo::proxy
