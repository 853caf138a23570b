// The theme follows the desktop's preference, as a fake desktop portal on a private session bus
// states it, until the user sets the dark theme switch.
#include "app/ravo_app.h"
#include "app/theme/theme.h"
#include "core/preferences.h"
#include "platform/portal_color_scheme.h"
#include "private_bus.h"
#include "services/setting_service.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravo;

namespace {

// org.freedesktop.portal.Settings as the desktops serve it: Read wraps the value once more.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // A QVariant, so that a test can serve a value of any type; the default is unsigned because
    // the portal states the scheme as a uint32.
    QVariant colorScheme = 0u;

    // The value is stored before the signal goes out, so a Read made in answer to it already sees
    // the new one. The signal wraps the value once, where Read wraps it twice.
    void change(const QVariant &value)
    {
        colorScheme = value;
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QDBusVariant(value));
    }

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // Counts every Read, whatever the key; askPortal() watches it to know that the request has
        // arrived.
        ++reads;
        if (group == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        return QDBusVariant(QString());
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

public:
    int reads = 0;
};

// Portal and app share this process but have a connection each, so their messages really cross the
// private bus. The bus is declared first and so destroyed last, after the connections and the
// portal that use it.
class DesktopThemeTest : public ::testing::Test
{
protected:
    // The object is registered before the name is claimed, so whoever sees the name on the bus
    // finds the object behind it. An ASSERT in here leaves only this helper, not the test that
    // called it.
    void servePortal()
    {
        portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    // The app's side, once the portal's first answer (or its absence) is in.
    std::unique_ptr<PortalColorScheme> askPortal()
    {
        // Needs servePortal() first, or the wait for a Read runs out after 3 s. The fake answers
        // from this thread's event loop, so the request is counted while qWaitFor() turns it.
        auto scheme = std::make_unique<PortalColorScheme>(appBus);
        const int readsBefore = portal.reads;
        EXPECT_TRUE(QTest::qWaitFor([&] { return portal.reads > readsBefore; }, 3000)) << "the portal was asked";
        QTest::qWait(50); // the answer's way back
        return scheme;
    }

    test::PrivateSessionBus bus;
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    QDBusConnection appBus = bus.connect(QStringLiteral("app"));
    FakePortal portal;
};

TEST_F(DesktopThemeTest, TheAppFollowsThePortalLiveUntilTheUserChooses)
{
    // Set before the portal is served, so the very first answer already says dark.
    portal.colorScheme = 1u;
    servePortal();
    auto scheme = askPortal();
    // prefersDark() is optional: an empty answer would fail here just as false would.
    EXPECT_EQ(scheme->prefersDark(), true);

    SettingService settings(std::make_unique<MemoryPreferences>());
    RavoApp app(settings, scheme.get());
    Theme theme(app);
    EXPECT_TRUE(theme.dark()) << "no stored choice: the desktop's dark";

    QSignalSpy changed(&app, &RavoApp::darkThemeChanged);
    portal.change(2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.dark(); }, 3000)) << "the desktop turned light";
    EXPECT_EQ(changed.size(), 1);
    portal.change(0u);
    // Light to light gives no change to wait for, so the test allows a fixed time and then looks.
    QTest::qWait(100);
    EXPECT_FALSE(theme.dark()) << "no preference is light";
    portal.change(1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.dark(); }, 3000));

    // The switch: the user's choice holds against the desktop from now on, across restarts.
    app.setDarkTheme(false);
    EXPECT_FALSE(theme.dark());
    // The desktop goes light and then dark again, so it ends on the opposite of the user's choice;
    // an app still following it would turn dark.
    portal.change(2u);
    portal.change(1u);
    QTest::qWait(100);
    EXPECT_FALSE(theme.dark());
    // A second app on the same settings stands for a restart: the stored choice has to win while
    // the scheme still says dark.
    RavoApp restarted(settings, scheme.get());
    EXPECT_FALSE(restarted.darkTheme());
}

TEST_F(DesktopThemeTest, OtherSettingsAndOddValuesChangeNothing)
{
    portal.colorScheme = 1u;
    servePortal();
    auto scheme = askPortal();
    QSignalSpy changed(scheme.get(), &DesktopColorScheme::changed);
    // Each of the two signals gets one half right, the group here and the key in the next. Both
    // carry 2, which would turn the scheme light if only one half were compared.
    emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                               QDBusVariant(2u));
    emit portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                               QDBusVariant(2u));
    QTest::qWait(100);
    EXPECT_EQ(scheme->prefersDark(), true);
    EXPECT_TRUE(changed.isEmpty());

    // Only 1 and 2 state a preference; 0, the unknown 7, a string and an invalid value give none.
    // The doubly wrapped 1 has the shape of a Read answer and must be unwrapped to the number.
    const struct {
        QVariant value;
        std::optional<bool> dark;
    } values[] = {
        {0u, std::nullopt}, {1u, true}, {2u, false}, {7u, std::nullopt}, {QStringLiteral("1"), std::nullopt},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true}, {QVariant(), std::nullopt},
    };
    for (const auto &v : values)
        EXPECT_EQ(PortalColorScheme::fromPortalValue(v.value), v.dark) << v.value.toString().toStdString();
}

TEST_F(DesktopThemeTest, WithoutAPortalThePaletteDecides)
{
    PortalColorScheme scheme(appBus);
    QTest::qWait(200); // the bus answers that nobody serves the portal
    // Lightness runs from 0 to 255. The two colours used below fall clearly on either side of 128:
    // white is 255 and (0x20, 0x20, 0x20) is 32.
    const bool paletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    EXPECT_EQ(scheme.prefersDark(), paletteDark);

    QSignalSpy changed(&scheme, &DesktopColorScheme::changed);
    QPalette palette = QGuiApplication::palette();
    // Picks the opposite of the present palette, so the test sees a change whichever way the
    // machine is set.
    palette.setColor(QPalette::Window, paletteDark ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(palette);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, 3000));
    EXPECT_EQ(scheme.prefersDark(), !paletteDark);
    // The palette belongs to the whole application, so it is reset for the tests that run after
    // this one.
    QGuiApplication::setPalette(QPalette());
}

} // namespace

#include "desktop_theme_test.moc"
