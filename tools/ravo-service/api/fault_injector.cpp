/*
 * Checks a JSON description of a fault, and finds the fault that applies to a request path.
 * fromJson() returns a fault with its fields in range or writes the reason to `problem`; take()
 * searches the list in the order the faults were added. response() builds only the error reply, so
 * the delay and the dropped connection are left to the caller.
 */
#include "api/fault_injector.h"

namespace ravo::service {

bool Fault::matches(const QByteArray &requestPath) const
{
    const QString requested = QString::fromUtf8(requestPath);
    if (path.endsWith('*'))
        return requested.startsWith(path.chopped(1));
    return requested == path;
}

HttpResponse Fault::response() const
{
    if (body == QLatin1String("html")) {
        return HttpResponse::text(status, "<html><body><h1>" + QByteArray::number(status)
                                              + " injected fault</h1></body></html>",
                                  "text/html; charset=utf-8");
    }
    if (body == QLatin1String("empty")) {
        HttpResponse response;
        response.status = status;
        return response;
    }
    const QString text = message.isEmpty() ? QStringLiteral("服務暫時不可用，請稍候再試") : message;
    // A code of 0 means none was given: status 503 then answers with code -503.
    return HttpResponse::json(status, QJsonObject{{"error", QJsonObject{{"code", code ? code : -status}, {"message", text}}}});
}

std::optional<Fault> Fault::fromJson(const QJsonObject &json, QString *problem)
{
    Fault fault;
    fault.path = json.value("path").toString();
    // A value of the wrong JSON type gets the same default as an absent one.
    fault.delayMs = json.value("delay_ms").toInt(0);
    fault.status = json.value("status").toInt(0);
    fault.body = json.value("body").toString(QStringLiteral("json"));
    fault.code = json.value("code").toInt(0);
    fault.message = json.value("message").toString();
    fault.drop = json.value("drop").toBool(false);
    fault.times = json.value("times").toInt(-1);
    if (!fault.path.startsWith('/'))
        *problem = QStringLiteral("path must start with '/'");
    else if (fault.status != 0 && (fault.status < 100 || fault.status > 599))
        *problem = QStringLiteral("status must be an HTTP status");
    else if (fault.delayMs < 0 || fault.delayMs > 600000)
        *problem = QStringLiteral("delay_ms must be between 0 and 600000");
    else if (fault.body != QLatin1String("json") && fault.body != QLatin1String("html") && fault.body != QLatin1String("empty"))
        *problem = QStringLiteral("body must be json, html or empty");
    else if (fault.status == 0 && !fault.drop && fault.delayMs == 0)
        *problem = QStringLiteral("a fault needs a status, drop or delay_ms");
    else if (fault.times == 0 || fault.times < -1)
        *problem = QStringLiteral("times must be positive (or absent)");
    else
        return fault;
    return std::nullopt;
}

std::optional<Fault> FaultInjector::take(const QByteArray &path)
{
    for (qsizetype i = 0; i < _faults.size(); ++i) {
        if (!_faults[i].matches(path))
            continue;
        Fault fault = _faults[i];
        // With times 2 the first take leaves 1 and the second removes the entry; -1 skips the
        // countdown. Until it is gone, an entry hides later ones for the same path. The copy above
        // is needed because removeAt() destroys the element.
        if (_faults[i].times > 0 && --_faults[i].times == 0)
            _faults.removeAt(i);
        return fault;
    }
    return std::nullopt;
}

} // namespace ravo::service
