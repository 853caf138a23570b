/*
 * Stores header fields as a flat list that is searched linearly. Every name is lowered on its way
 * in through add, and look-ups lower their key once, so plain comparison is enough.
 */
#include "http/headers.h"

namespace ravo::http {

Headers::Headers(std::initializer_list<Field> fields)
{
    for (const auto &[name, value] : fields)
        add(name, value);
}

void Headers::add(const QByteArray &name, const QByteArray &value)
{
    m_fields.append({name.toLower(), value});
}

// The new field goes to the end of the list, not to the old position.
void Headers::set(const QByteArray &name, const QByteArray &value)
{
    remove(name);
    add(name, value);
}

void Headers::remove(const QByteArray &name)
{
    const QByteArray key = name.toLower();
    m_fields.removeIf([&](const Field &field) { return field.first == key; });
}

std::optional<QByteArray> Headers::value(const QByteArray &name) const
{
    const QByteArray key = name.toLower();
    for (const auto &[fieldName, fieldValue] : m_fields) {
        if (fieldName == key)
            return fieldValue;
    }
    return std::nullopt;
}

QList<QByteArray> Headers::values(const QByteArray &name) const
{
    const QByteArray key = name.toLower();
    QList<QByteArray> result;
    for (const auto &[fieldName, fieldValue] : m_fields) {
        if (fieldName == key)
            result.append(fieldValue);
    }
    return result;
}

void Headers::merge(const Headers &other)
{
    // All removals come before the first addition: calling set for each field instead would keep
    // only the last of two same-named fields in `other`.
    for (const auto &[name, value] : other.m_fields)
        remove(name);
    for (const auto &[name, value] : other.m_fields)
        add(name, value);
}

} // namespace ravo::http
