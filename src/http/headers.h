#pragma once
// HTTP header fields in arrival order. Names are kept in lower case (HTTP/2 requires it,
// and look-ups are case-insensitive anyway); a name may occur more than once.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <utility>

namespace ravo::http {

class Headers {
public:
    using Field = std::pair<QByteArray, QByteArray>;

    Headers() = default;
    Headers(std::initializer_list<Field> fields);

    // Adds one more value for `name`.
    void add(QByteArray name, QByteArray value);
    // Replaces every value of `name` with this one.
    void set(const QByteArray &name, const QByteArray &value);
    void remove(QByteArrayView name);

    // The first value of `name`, or none.
    std::optional<QByteArray> value(QByteArrayView name) const;
    QList<QByteArray> values(QByteArrayView name) const;
    bool contains(QByteArrayView name) const { return value(name).has_value(); }

    // Fields of `other` replace the fields of the same name here.
    void merge(const Headers &other);

    const QList<Field> &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }
    bool operator==(const Headers &) const = default;

private:
    QList<Field> m_fields;
};

} // namespace ravo::http
