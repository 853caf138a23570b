#pragma once
// What the local relay makes of a request head. Only the app's own relay URLs are served:
// their path carries a token made fresh for every run, which no other program on the machine
// can know, and they fetch web addresses only. Everything else is refused before any fetch.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ravo::superio {

struct RelayRequest
{
    int status = 0;      // 0: relay `target`; otherwise the refusal's status
    QByteArray reason;   // the refusal's text
    QString target;      // the address to fetch (http or https)
};

// `head`: the request line and headers as received; `path`: "/proxy/<token>".
RelayRequest readRelayRequest(const QByteArray &head, QByteArrayView path);

} // namespace ravo::superio
