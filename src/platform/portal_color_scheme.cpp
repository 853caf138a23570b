/*
 * Combines two sources: m_portal, filled by the reply to Read or by a SettingChanged signal, and
 * m_palette, which answers while m_portal is empty. Both portal routes pass through
 * fromPortalValue() and set(), which emits changed() only if the answer callers see is different.
 */
#include "platform/portal_color_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace ravo {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// Read() wraps the value in one variant more than SettingChanged does.
QVariant unwrapped(QVariant value)
{
    // A loop rather than a single step, so both depths of wrapping give the same plain value.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject *parent)
    : DesktopColorScheme(parent), m_bus(std::move(bus))
{
    // Palette changes are passed on only until the portal has answered, since prefersDark()
    // ignores the palette from then on.
    connect(&m_palette, &DesktopColorScheme::changed, this, [this] {
        if (!m_portal)
            emit changed();
    });
    // Subscribed before read(), so a change made while the call is under way is not missed.
    m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
    read();
}

std::optional<bool> PortalColorScheme::prefersDark() const
{
    // The inner optional is returned as it is: a portal that states no preference yields none and
    // does not fall back to the palette.
    return m_portal ? *m_portal : m_palette.prefersDark();
}

std::optional<bool> PortalColorScheme::fromPortalValue(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    bool isNumber = false;
    const uint number = plain.toUInt(&isNumber);
    // toUInt() would also convert the text "1", so strings are ruled out by type.
    if (!isNumber || plain.metaType() == QMetaType::fromType<QString>())
        return std::nullopt;
    if (number == 1)
        return true;
    if (number == 2)
        return false;
    return std::nullopt;
}

void PortalColorScheme::read()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearance << colorScheme;
    // Parented to this object, so a reply that arrives after its destruction runs no callback.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        // No portal, or one without the key (older desktops): the palette keeps deciding.
        if (!reply.isError())
            set(fromPortalValue(QVariant::fromValue(reply.value())));
    });
}

void PortalColorScheme::onSettingChanged(const QDBusMessage &signal)
{
    const QVariantList arguments = signal.arguments();
    // The signal announces changes of other settings as well; those are ignored.
    if (arguments.size() == 3 && arguments[0].toString() == appearance && arguments[1].toString() == colorScheme)
        set(fromPortalValue(arguments[2]));
}

void PortalColorScheme::set(std::optional<bool> dark)
{
    // Taken before m_portal changes. With a dark palette, a first portal value of 1 keeps the
    // answer true and stays silent, while 2 turns it to false and emits.
    const std::optional<bool> before = prefersDark();
    m_portal = dark;
    if (prefersDark() != before)
        emit changed();
}

} // namespace ravo
