#pragma once

#include "net/http_message.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

namespace ravo::service {

// Answers DNS-over-HTTPS queries in the JSON form (GET ?name=&type=&dnssec=) from a
// configurable table. CNAME entries are followed, so a chain ends in the A records of
// its last name, as public resolvers answer it.
class DohTable
{
public:
    // name -> {"A": [...], "AAAA": [...], "CNAME": "target", "TTL": seconds}
    bool apply(const QJsonObject &table, QString *problem);
    bool loadFile(const QString &path, QString *problem);
    void seedDefaults(const QString &serverName);

    HttpResponse answer(const HttpRequest &request) const;

private:
    struct Entry
    {
        QStringList a;
        QStringList aaaa;
        QString cname;
        int ttl = 300;
    };

    static QString normalise(QString name);

    QHash<QString, Entry> _entries;
};

} // namespace ravo::service
