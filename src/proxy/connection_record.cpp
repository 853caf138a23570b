/*
 * Stores three port numbers as a small JSON object and reads them back, treating content that does
 * not parse as no record. Writes are queued on one worker shared by the process; read(), exists()
 * and remove() block until it is idle, so they act on the outcome of earlier writes.
 */
#include "proxy/connection_record.h"

#include "proxy/log.h"
#include "util/ordered_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace ravo::proxy {

namespace {

// In bytes. The longest record written for valid ports, with three five-digit numbers, takes 40,
// so a larger file is rejected without being read.
constexpr qint64 kMaxRecordSize = 4096;

std::optional<int> portMember(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range test runs first, so the conversion to int cannot overflow. The last comparison
    // refuses fractions: 8080.5 becomes 8080, which differs.
    if (number < 1 || number > 65535 || number != double(int(number)))
        return std::nullopt;
    return int(number);
}

// One worker for every record of the process, so that a read sees each write asked for before it.
OrderedFileWriter &recordWriter()
{
    // Built on first use and kept until the process ends.
    static OrderedFileWriter writer;
    return writer;
}

} // namespace

QString ConnectionRecord::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("connection.json"));
}

QFuture<bool> ConnectionRecord::write(const ConnectionPorts &ports) const
{
    const QJsonObject object{{QStringLiteral("http"), ports.http},
                             {QStringLiteral("pac"), ports.pac},
                             {QStringLiteral("socks"), ports.socks}};
    // The continuation holds its own copy of the path, because this object may be gone before the
    // write finishes.
    return recordWriter()
        .write(m_path, QJsonDocument(object).toJson(QJsonDocument::Compact))
        .then([path = m_path](bool stored) {
            if (!stored)
                qCWarning(lcProxy) << "connection record not written:" << path;
            return stored;
        });
}

std::optional<ConnectionPorts> ConnectionRecord::read() const
{
    recordWriter().waitForIdle();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordSize)
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<ConnectionPorts> ConnectionRecord::parse(const QByteArray &content)
{
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto http = portMember(object, "http");
    const auto pac = portMember(object, "pac");
    const auto socks = portMember(object, "socks");
    // All three ports or nothing: a partly valid record is not used.
    if (!http || !pac || !socks)
        return std::nullopt;
    return ConnectionPorts{*http, *pac, *socks};
}

bool ConnectionRecord::exists() const
{
    recordWriter().waitForIdle();
    return QFileInfo::exists(m_path);
}

void ConnectionRecord::remove() const
{
    // Without the wait, a write still queued could put the file back after its removal.
    recordWriter().waitForIdle();
    QFile::remove(m_path);
}

} // namespace ravo::proxy
