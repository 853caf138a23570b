#pragma once
// The loopback ports of the connection in force, in a small file written before the engine
// touches the system proxy and removed once a disconnect has put it back. A run that ended
// without disconnecting leaves it behind, so the next start knows which system proxy
// settings were the app's.
#include <QFuture>
#include <QString>

#include <optional>

namespace ravo::proxy {

struct ConnectionPorts
{
    int http = 0;
    int pac = 0;
    int socks = 0;

    bool operator==(const ConnectionPorts &) const = default;
};

class ConnectionRecord
{
public:
    // The app's data folder.
    static QString defaultPath();

    explicit ConnectionRecord(QString path = defaultPath()) : m_path(std::move(path)) {}

    // Written atomically on a worker thread: its flush to disk, which takes seconds on a busy
    // machine, never holds up the connect (the watchdog guards the moment until it lands). The
    // future tells whether it was stored.
    QFuture<bool> write(const ConnectionPorts &ports) const;
    // Reads and removal first wait for the records asked to be written before them.
    // None when there is no record or it does not read as one.
    std::optional<ConnectionPorts> read() const;
    // The ports a record's content names; none when it is no record.
    static std::optional<ConnectionPorts> parse(const QByteArray &content);
    bool exists() const;
    void remove() const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace ravo::proxy
