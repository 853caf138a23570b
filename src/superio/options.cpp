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
    return asSet(baseUrls) == asSet(other.baseUrls) && secureUri == other.secureUri && options == other.options
        && testOptions == other.testOptions && timings() == other.timings();
}

size_t SuperioOptions::hash() const
{
    size_t urls = 0;
    for (const QString &url : asSet(baseUrls))
        urls ^= qHash(url); // order-free, like the equality
    size_t timing = 0;
    for (const std::chrono::milliseconds value : timings())
        timing = qHashMulti(timing, qint64(value.count()));
    return qHashMulti(0, urls, secureUri, options.get(), testOptions.get(), timing);
}

std::array<std::chrono::milliseconds, 6> SuperioOptions::timings() const
{
    return {duration, connectTimeout, receiveTimeout, testConnectTimeout, testReceiveTimeout, headStart};
}

SuperioOptions SuperioOptions::copyWith(OnDioCreated callback) const
{
    SuperioOptions copy = *this;
    copy.onDioCreated = std::move(callback);
    return copy;
}

} // namespace ravo::superio
