/*
 * Compares, hashes and copies endpoint settings, treating the base URLs as an unordered set.
 */
#include "superio/options.h"

#include <QHash>
#include <QSet>

namespace ravo::superio {

namespace {
QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}
} // namespace

bool SuperioOptions::operator==(const SuperioOptions &other) const
{
    // The shared pointers are compared, so separate option objects with equal contents still
    // differ.
    return asSet(baseUrls) == asSet(other.baseUrls) && secureUri == other.secureUri && options == other.options
        && testOptions == other.testOptions && duration == other.duration;
}

size_t SuperioOptions::hash() const
{
    size_t urls = 0;
    // Duplicates must go first: XOR would cancel a URL listed twice, while equality ignores the
    // repeat.
    for (const QString &url : asSet(baseUrls))
        urls ^= qHash(url); // order-free, like the equality
    return qHashMulti(0, urls, secureUri, options.get(), testOptions.get(), qint64(duration.count()));
}

SuperioOptions SuperioOptions::copyWith(OnDioCreated callback) const
{
    SuperioOptions copy = *this;
    copy.onDioCreated = std::move(callback);
    return copy;
}

} // namespace ravo::superio
