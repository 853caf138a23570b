/*
 * Converts the preference map to a tagged JSON document and back. Opening reads the whole file
 * once through parse, and the resulting map is what the base class answers reads from. Each change
 * goes the other way: persist encodes the complete map and hands the bytes to the ordered writer.
 * A wrong outer layout throws, while a single bad value only loses that value.
 */
#include "core/json_file_preferences.h"

#include "util/logger.h"
#include "util/private_files.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// File layout: {"version": 1, "values": {"<key>": ["s"|"i"|"b", <value>]}}.
// Integers are written as text so every 64-bit value survives JSON's doubles.

namespace ravo {

namespace {

constexpr int formatVersion = 1;

// Tag and JSON type must agree: ["i", "5"] gives the integer 5, but ["i", 5] gives nothing. A
// value that is no array turns into an empty one and fails the size check.
std::optional<Preferences::Value> decodeValue(const QJsonValue &json)
{
    const QJsonArray pair = json.toArray();
    if (pair.size() != 2)
        return std::nullopt;
    const QString tag = pair.at(0).toString();
    const QJsonValue raw = pair.at(1);
    if (tag == u"s" && raw.isString())
        return raw.toString();
    if (tag == u"b" && raw.isBool())
        return raw.toBool();
    if (tag == u"i" && raw.isString()) {
        bool ok = false;
        // The flag is needed because toLongLong returns 0 for text that is no number or does not
        // fit 64 bits, which would look like a stored 0.
        const qint64 number = raw.toString().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The tags must match those in decodeValue. The last line relies on bool being the only
// alternative left; a new type in the variant needs its own branch, or std::get throws.
QJsonValue encodeValue(const Preferences::Value &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return QJsonArray{QStringLiteral("s"), *text};
    if (const auto *number = std::get_if<qint64>(&value))
        return QJsonArray{QStringLiteral("i"), QString::number(*number)};
    return QJsonArray{QStringLiteral("b"), std::get<bool>(value)};
}

QHash<QString, Preferences::Value> load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // An existing file that cannot be opened throws instead of counting as empty, since the next
    // write would replace its contents with a nearly empty store.
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesOpenError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return JsonFilePreferences::parse(file.readAll());
}

} // namespace

QHash<QString, Preferences::Value> JsonFilePreferences::parse(const QByteArray &document)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw PreferencesOpenError("not a preferences file");
    const QJsonObject root = doc.object();
    // A missing or non-numeric version reads as 0, so it is rejected here too.
    if (root.value(u"version").toInt() != formatVersion || !root.value(u"values").isObject())
        throw PreferencesOpenError("a preferences file of an unknown layout");

    QHash<QString, Value> values;
    const QJsonObject stored = root.value(u"values").toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // One bad value (edited by hand, another version) costs that value, not the store.
        if (std::optional<Value> value = decodeValue(it.value()))
            values[it.key()] = std::move(*value); // not insert(): see Preferences::write
        else
            qCWarning(lcApp).noquote() << "preference" << it.key() << "does not read as a value: dropped";
    }
    return values;
}

std::unique_ptr<JsonFilePreferences> JsonFilePreferences::open(const QString &path)
{
    // An earlier version wrote the file and its folder readable by everyone: the file holds
    // the session token, so both are tightened before anything else reads it.
    if (QFileInfo::exists(path)) {
        ensurePrivateFolder(QFileInfo(path).path());
        tightenPrivateFile(path);
    }
    // The constructor is private, out of reach of make_unique. The file is loaded first, so a
    // throw leaves no half-built store.
    return std::unique_ptr<JsonFilePreferences>(new JsonFilePreferences(path, load(path)));
}

JsonFilePreferences::JsonFilePreferences(QString path, QHash<QString, Value> values)
    : Preferences(std::move(values)), m_path(std::move(path))
{
}

QCoro::Task<bool> JsonFilePreferences::persist()
{
    // The document is complete before the wait begins, so a change made during the write is not in
    // it and relies on its own persist call.
    QJsonObject stored;
    for (auto it = values().cbegin(); it != values().cend(); ++it)
        stored.insert(it.key(), encodeValue(it.value()));
    const QJsonObject root{{QStringLiteral("version"), formatVersion}, {QStringLiteral("values"), stored}};

    co_return co_await m_writer.write(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace ravo
