#pragma once
// What the targets over Qt's event loop share: the application object and a connected
// loopback socket pair.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

inline QCoreApplication &fuzzApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// A client socket connected to `server`; `peer` receives the server's side of it.
inline std::unique_ptr<QTcpSocket> connectedSocket(QTcpServer &server, std::unique_ptr<QTcpSocket> &peer)
{
    if (!server.isListening())
        server.listen(QHostAddress::LocalHost, 0);
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
    socket->waitForConnected(1000);
    server.waitForNewConnection(1000);
    peer.reset(server.nextPendingConnection());
    return socket;
}
