/*
 * Keeps header fields as a flat list of name and value pairs, where add is the one place that
 * appends and lower-cases the name, so look-up, removal and merging can compare against stored
 * names directly.
 */
#include "http/headers.h"

namespace ravo::http {

namespace {
// Stored names are in lower case already: look-ups compare without making a lowered copy.
bool isNamed(const Headers::Field &field, QByteArrayView name)
{
    return field.first.size() == name.size() && name.compare(field.first, Qt::CaseInsensitive) == 0;
}
} // namespace

Headers::Headers(std::initializer_list<Field> fields)
{
    for (const auto &[name, value] : fields)
        add(name, value);
}

void Headers::add(QByteArray name, QByteArray value)
{
    m_fields.append({std::move(name).toLower(), std::move(value)});
}

// The new field goes to the end of the list, not to the place of the old one.
void Headers::set(const QByteArray &name, const QByteArray &value)
{
    remove(name);
    add(name, value);
}

void Headers::remove(QByteArrayView name)
{
    m_fields.removeIf([&](const Field &field) { return isNamed(field, name); });
}

std::optional<QByteArray> Headers::value(QByteArrayView name) const
{
    for (const Field &field : m_fields) {
        if (isNamed(field, name))
            return field.second;
    }
    return std::nullopt;
}

QList<QByteArray> Headers::values(QByteArrayView name) const
{
    QList<QByteArray> result;
    for (const Field &field : m_fields) {
        if (isNamed(field, name))
            result.append(field.second);
    }
    return result;
}

void Headers::merge(const Headers &other)
{
    // All old values go before any is added: with two set-cookie fields in other, a single
    // remove-and-add pass would drop the first on reaching the second.
    for (const auto &[name, value] : other.m_fields)
        remove(name);
    for (const auto &[name, value] : other.m_fields)
        add(name, value);
}

} // namespace ravo::http
