#pragma once
// Strict reading of one JSON object of a service reply. Required members must be present
// with their JSON type; defaults fill absent or null members. Any violation rejects the
// whole reply with a JrpcError naming the member, so no record is ever half-read.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <concepts>
#include <limits>
#include <optional>

namespace ravo::models {

class RecordReader {
public:
    // `path` names the object in error messages, e.g. "nodes.list[0].items[2]".
    RecordReader(const QJsonValue &value, QString path);

    template<std::integral T = int>
    T integer(QStringView key) const
    {
        return static_cast<T>(integerIn(key, limits<T>(), std::nullopt));
    }
    template<std::integral T = int>
    T integer(QStringView key, T fallback) const
    {
        return static_cast<T>(integerIn(key, limits<T>(), fallback));
    }
    template<std::integral T = int>
    std::optional<T> optionalInteger(QStringView key) const
    {
        if (!present(key))
            return std::nullopt;
        return integer<T>(key, T{});
    }
    // A required number, integral or floating (truncated toward zero).
    qint64 truncatedInteger(QStringView key) const;

    QString text(QStringView key) const;
    QString text(QStringView key, const QString &fallback) const;
    std::optional<QString> optionalText(QStringView key) const;

    bool boolean(QStringView key) const;
    bool boolean(QStringView key, bool fallback) const;
    std::optional<bool> optionalBoolean(QStringView key) const;

    // Required text that must parse as a date-time.
    QDateTime dateTime(QStringView key) const;
    // Absent, null, empty or unparsable text gives none; a non-text value is rejected.
    std::optional<QDateTime> optionalDateTime(QStringView key) const;

    // Required list; each item is read by `read(item, itemPath)`.
    template<class Read>
    auto list(QStringView key, Read read) const
    {
        return listOf(require(key, QJsonValue::Array, "must be a list"), memberPath(key), read);
    }
    // Like list(), but absent or null gives an empty list.
    template<class Read>
    auto optionalList(QStringView key, Read read) const
    {
        const QJsonValue member = m_object.value(key);
        using Item = decltype(read(QJsonValue(), QString()));
        if (member.isUndefined() || member.isNull())
            return QList<Item>();
        return list(key, read);
    }

    // Required object member, for nested readers.
    QJsonObject object(QStringView key) const;
    QString memberPath(QStringView key) const;

    // Reads a JSON list whose items are read by `read(item, itemPath)`.
    template<class Read>
    static auto listOf(const QJsonValue &value, const QString &path, Read read)
    {
        using Item = decltype(read(QJsonValue(), QString()));
        if (!value.isArray())
            reject(path, QStringLiteral("must be a list"));
        const QJsonArray array = value.toArray();
        QList<Item> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            items.append(read(array.at(i), path + QStringLiteral("[%1]").arg(i)));
        return items;
    }

    // A bare integer item of a list.
    template<std::integral T = int>
    static T integerItem(const QJsonValue &value, const QString &path)
    {
        return static_cast<T>(checkedInteger(value, limits<T>(), path));
    }

    [[noreturn]] static void reject(const QString &path, const QString &problem);

private:
    struct Range {
        qint64 min, max;
    };
    template<std::integral T>
    static constexpr Range limits()
    {
        return {std::numeric_limits<T>::min(), qint64(std::numeric_limits<T>::max())};
    }

    qint64 integerIn(QStringView key, Range range, std::optional<qint64> fallback) const;
    static qint64 checkedInteger(const QJsonValue &value, Range range, const QString &path);
    QJsonValue require(QStringView key, QJsonValue::Type type, const char *problem) const;
    // The member, or none when absent or null.
    std::optional<QJsonValue> present(QStringView key) const;
    [[noreturn]] void fail(QStringView key, const QString &problem) const;

    QJsonObject m_object;
    QString m_path;
};

} // namespace ravo::models
