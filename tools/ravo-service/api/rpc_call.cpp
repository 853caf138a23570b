/*
 * Gives a method handler its parameters as typed values and finds the user behind the call. Method
 * parameters come from the form, while session and device details come from the query. Getters
 * report bad input by throwing RpcError through refuse(), so a handler can use what they return
 * without checking it, and the router turns the exception into the reply.
 */
#include "api/rpc_call.h"

namespace ravo::service {
namespace {

int platformOf(const QString &os)
{
    const QString name = os.toLower();
    // This test has to come before the one for "win", because "darwin" contains "win" and would
    // otherwise give 3 instead of 4.
    if (name.contains("mac") || name.contains("darwin"))
        return 4;
    if (name.contains("win"))
        return 3;
    if (name.contains("android"))
        return 1;
    if (name.contains("ios") || name.contains("iphone"))
        return 2;
    if (name.contains("chrome"))
        return 5;
    return 0;
}

} // namespace

void refuse(int code, const QString &message)
{
    throw RpcError{code, message};
}

RpcCall::RpcCall(ServiceContext &context, FormFields query, FormFields form)
    : _context(context), _query(std::move(query)), _form(std::move(form))
{
}

std::optional<QString> RpcCall::find(const FormFields &fields, const QString &name)
{
    // The first of several fields with the same name wins.
    for (const auto &[key, value] : fields) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

QString RpcCall::text(const QString &name) const
{
    const auto value = find(_form, name);
    if (!value)
        refuse(-400, QStringLiteral("缺少參數: %1").arg(name));
    return *value;
}

std::optional<QString> RpcCall::optionalText(const QString &name) const
{
    return find(_form, name);
}

qint64 RpcCall::integer(const QString &name) const
{
    // A malformed number is refused inside optionalInteger(), so an empty result here can only
    // mean that the parameter is absent.
    const auto value = optionalInteger(name);
    if (!value)
        refuse(-400, QStringLiteral("缺少參數: %1").arg(name));
    return *value;
}

std::optional<qint64> RpcCall::optionalInteger(const QString &name) const
{
    const auto value = find(_form, name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 number = value->toLongLong(&ok);
    // toLongLong() accepts surrounding white space, so the comparison with the trimmed text is
    // what refuses " 5". Values outside the 64-bit range fail through `ok`.
    if (!ok || value->trimmed() != *value)
        refuse(-400, QStringLiteral("參數格式錯誤: %1 應為整數").arg(name));
    return number;
}

bool RpcCall::flag(const QString &name) const
{
    const QString value = text(name).toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    // No return is needed after this, because refuse() is declared [[noreturn]].
    refuse(-400, QStringLiteral("參數格式錯誤: %1 應為 true 或 false").arg(name));
}

std::optional<QString> RpcCall::queryValue(const QString &name) const
{
    return find(_query, name);
}

DeviceInfo RpcCall::device() const
{
    DeviceInfo info;
    info.udid = queryValue("udid").value_or(QString());
    const QString manufacturer = queryValue("manufacturer").value_or(QString());
    const QString model = queryValue("model").value_or(QString());
    // Avoids naming the maker twice: "Acme" with "Acme X1" stays "Acme X1", while "Acme" with "X1"
    // is joined to the same text.
    info.name = (manufacturer.isEmpty() || model.startsWith(manufacturer)) ? model : manufacturer + ' ' + model;
    info.platform = platformOf(queryValue("os").value_or(QString()));
    return info;
}

User &RpcCall::user()
{
    bool ok = false;
    const int id = queryValue("id").value_or(QString()).toInt(&ok);
    // A missing or non-numeric id skips the lookup and ends in the same -401 as a session that is
    // not found.
    User *user = ok ? _context.accounts.sessionUser(id, token()) : nullptr;
    if (!user)
        refuse(-401, QStringLiteral("登錄已失效，請重新登錄"));
    // Runs on each successful user() call, so the device is touched twice when a handler asks for
    // the user after the router's own session check.
    _context.accounts.touchDevice(*user, device());
    return *user;
}

QString RpcCall::token() const
{
    return queryValue("token").value_or(QString());
}

} // namespace ravo::service
