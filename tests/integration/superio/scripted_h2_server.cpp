/*
 * Gives tests an HTTP/2 peer whose bytes they choose themselves. The server does only the TLS and
 * ALPN part, counts each accepted connection and hands its socket to the test's script, a
 * coroutine that runs on the event loop. A script can wait for the client's request with
 * awaitRequest() and then write what frame() and headerBlock() build, or anything else.
 */
#include "scripted_h2_server.h"

#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QtEndian>

#include <QCoroIODevice>

#include <nghttp2/nghttp2.h>

namespace ravo::test {

namespace h2 {

// Puts the 9-byte frame header before the payload: 24-bit length, type, flags and a 31-bit stream
// number, all big-endian. A payload of 10 bytes starts with 00 00 0a. Whether the combination
// makes sense is left to the caller, so invalid sequences can be built too.
QByteArray frame(FrameType type, quint8 flags, quint32 stream, const QByteArray &payload)
{
    QByteArray out(9, Qt::Uninitialized);
    const quint32 length = quint32(payload.size());
    out[0] = char((length >> 16) & 0xff);
    out[1] = char((length >> 8) & 0xff);
    out[2] = char(length & 0xff);
    out[3] = char(type);
    out[4] = char(flags);
    qToBigEndian(stream & 0x7fffffffu, out.data() + 5);
    return out + payload;
}

// The entries point into `fields` without copying, so it has to stay alive until the deflater is
// done. A new deflater per call keeps a block from referring to table entries of an earlier one.
// The buffer gets the upper bound first and is then cut to the length written.
QByteArray headerBlock(const QList<std::pair<QByteArray, QByteArray>> &fields)
{
    nghttp2_hd_deflater *deflater = nullptr;
    nghttp2_hd_deflate_new(&deflater, 4096);
    std::vector<nghttp2_nv> nva;
    for (const auto &[name, value] : fields) {
        nva.push_back({const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(name.constData())),
                       const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(value.constData())),
                       size_t(name.size()), size_t(value.size()), NGHTTP2_NV_FLAG_NONE});
    }
    QByteArray block(qsizetype(nghttp2_hd_deflate_bound(deflater, nva.data(), nva.size())), Qt::Uninitialized);
    const ssize_t length = nghttp2_hd_deflate_hd(deflater, reinterpret_cast<uint8_t *>(block.data()),
                                                 size_t(block.size()), nva.data(), nva.size());
    nghttp2_hd_deflate_del(deflater);
    block.truncate(length);
    return block;
}

} // namespace h2

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

ScriptedH2Server::ScriptedH2Server(const CertificateFiles &certificate, Script script) : _script(std::move(script))
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(certificate.certificate)));
    // The key is read as an elliptic-curve key, so the certificate files must hold one.
    configuration.setPrivateKey(QSslKey(readFile(certificate.key), QSsl::Ec));
    configuration.setAllowedNextProtocols({QByteArrayLiteral("h2")});
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    _server.setSslConfiguration(configuration);
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, [this] {
        // One signal may stand for several waiting connections, hence the loop. The script's task
        // is not kept: a QCoro task starts at once and runs on without its handle.
        while (auto *socket = static_cast<QSslSocket *>(_server.nextPendingConnection())) {
            ++_connections;
            _script(*socket);
        }
    });
}

ScriptedH2Server::~ScriptedH2Server()
{
    _server.close();
}

// Must be the first reader of the socket, since offsets count from the start of the connection. It
// consumes what it reads and returns true at the header of the HEADERS frame, whose payload may
// still be on its way.
QCoro::Task<bool> ScriptedH2Server::awaitRequest(QSslSocket &socket)
{
    QPointer<QSslSocket> guard(&socket);
    QByteArray received;
    // Past the 24-byte preface, walk the frames until the client's HEADERS arrived.
    qsizetype offset = 24;
    while (true) {
        while (received.size() >= offset + 9) {
            const quint8 *header = reinterpret_cast<const quint8 *>(received.constData() + offset);
            if (header[3] == h2::Headers)
                co_return true;
            // Goes to the next frame: one at 24 with an 18-byte payload leads to 24 + 9 + 18 = 51.
            // The offset may pass the end of the data; the loop then reads more.
            offset += 9 + ((qsizetype(header[0]) << 16) | (qsizetype(header[1]) << 8) | header[2]);
        }
        const QByteArray more = co_await qCoro(socket).readAll();
        // The socket can be deleted during the wait, so the guard is tested before the socket is
        // touched. An empty read on a live connection just waits again.
        if (!guard || (more.isEmpty() && socket.state() != QAbstractSocket::ConnectedState))
            co_return false;
        received += more;
    }
}

} // namespace ravo::test
