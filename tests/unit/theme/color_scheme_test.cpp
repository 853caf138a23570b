/*
 * Pins the colour maths behind the theme to known numbers, then checks that the theme object
 * serves them. The Hct tests go from ARGB to hue, chroma and tone and back; the scheme tests
 * compare roles computed from a seed with fixed colours. The last test joins the parts: a switch
 * on the app object has to reach the theme's properties, their change signals and the stored
 * setting.
 */
#include "app/ravo_app.h"
#include "app/theme/color_scheme.h"
#include "app/theme/theme.h"
#include "core/preferences.h"
#include "services/setting_service.h"

#include <QColor>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

using namespace ravo;
using namespace ravo::theme;

TEST(Hct, MeasuresTheSrgbPrimaries)
{
    struct Case
    {
        Argb argb;
        double hue, chroma, tone;
    };
    const Case cases[] = {
        {0xFFFF0000, 27.408, 113.358, 53.233},
        {0xFF00FF00, 142.140, 108.410, 87.737},
        {0xFF0000FF, 282.788, 87.231, 32.303},
        {0xFF000000, 0.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        const Hct hct = Hct::fromArgb(c.argb);
        EXPECT_NEAR(hct.hue(), c.hue, 0.01) << std::hex << c.argb;
        EXPECT_NEAR(hct.chroma(), c.chroma, 0.01) << std::hex << c.argb;
        EXPECT_NEAR(hct.tone(), c.tone, 0.01) << std::hex << c.argb;
    }
}

TEST(Hct, AnSrgbColourIsFoundAgainFromItsOwnCoordinates)
{
    // The comparison is exact, not within a tolerance. from() takes no alpha, so the colours tried
    // are all opaque.
    for (Argb argb : {0xFF22795Au, 0xFF6750A4u, 0xFFBA1A1Au, 0xFF0A0A0Au, 0xFFFAFAF0u, 0xFF00FFFFu, 0xFF808000u}) {
        const Hct hct = Hct::fromArgb(argb);
        EXPECT_EQ(Hct::from(hct.hue(), hct.chroma(), hct.tone()).argb(), argb) << std::hex << argb;
    }
}

TEST(Hct, ToneIsExactAndChromaIsCutToWhatSrgbHolds)
{
    for (double hue : {0.0, 60.0, 167.5, 282.0, 330.0}) {
        for (int tone = 0; tone <= 100; tone += 5) {
            // Chroma 200 is more than sRGB can show at these hues, so from() has to give up chroma
            // while it keeps the tone.
            const Hct hct = Hct::from(hue, 200.0, tone);
            EXPECT_NEAR(hct.tone(), tone, 0.5) << "hue " << hue << " tone " << tone;
            EXPECT_LT(hct.chroma(), 200.0);
        }
        // A modest chroma at a middle tone fits: hue and chroma are kept.
        const Hct mid = Hct::from(hue, 20.0, 50.0);
        EXPECT_NEAR(mid.chroma(), 20.0, 1.0);
        // Hue is an angle, so the difference is wrapped to -180..180 first: 359.5 measured for 0
        // counts as 0.5 off, where plain subtraction would give 359.5.
        const double hueError = std::abs(std::remainder(mid.hue() - hue, 360.0));
        EXPECT_LT(hueError, 1.5) << "hue " << hue;
    }
}

TEST(ColorScheme, MatchesTheMaterialReferenceSchemes)
{
    struct Case
    {
        Argb seed;
        bool dark;
        const char *role;
        Argb expected;
    };
    // The first seed comes back unchanged as its own light primary, but blue turns into
    // 0xFF343DFF, so a scheme that merely passed the seed through would fail.
    const Case cases[] = {
        {0xFF6750A4, false, "primary", 0xFF6750A4},   {0xFF6750A4, false, "secondary", 0xFF625B71},
        {0xFF6750A4, false, "tertiary", 0xFF7E5260},  {0xFF6750A4, false, "onSurface", 0xFF1C1B1E},
        {0xFF6750A4, false, "error", 0xFFBA1A1A},     {0xFF6750A4, true, "primary", 0xFFCFBCFF},
        {0xFF6750A4, true, "secondary", 0xFFCBC2DB},  {0xFF6750A4, true, "tertiary", 0xFFEFB8C8},
        {0xFF6750A4, true, "surface", 0xFF1C1B1E},    {0xFF6750A4, true, "onSurface", 0xFFE6E1E6},
        {0xFF0000FF, false, "primary", 0xFF343DFF},   {0xFF0000FF, true, "primary", 0xFFBEC2FF},
        {0xFF0000FF, false, "primaryContainer", 0xFFE0E0FF},
    };
    for (const Case &c : cases) {
        const ColorScheme scheme = c.dark ? ColorScheme::dark(c.seed) : ColorScheme::light(c.seed);
        EXPECT_EQ(scheme.role(QLatin1String(c.role)), c.expected)
            << std::hex << c.seed << (c.dark ? " dark " : " light ") << c.role << ": "
            << scheme.role(QLatin1String(c.role));
    }
}

TEST(ColorScheme, TheProductGreenGivesItsKnownTones)
{
    const ColorScheme light = ColorScheme::light(0xFF22795A);
    const ColorScheme dark = ColorScheme::dark(0xFF22795A);
    // In each pair the light colour comes first, then the dark one.
    const std::pair<const char *, std::pair<Argb, Argb>> expected[] = {
        {"primary", {0xFF006C4D, 0xFF6ADBAD}},          {"onPrimary", {0xFFFFFFFF, 0xFF003826}},
        {"primaryContainer", {0xFF88F8C8, 0xFF005139}}, {"secondary", {0xFF4C6358, 0xFFB3CCBE}},
        {"tertiary", {0xFF3E6374, 0xFFA6CCDF}},         {"surface", {0xFFFBFDF9, 0xFF191C1A}},
        {"onSurface", {0xFF191C1A, 0xFFE1E3DF}},        {"surfaceVariant", {0xFFDBE5DD, 0xFF404944}},
        {"outline", {0xFF707973, 0xFF8A938D}},          {"error", {0xFFBA1A1A, 0xFFFFB4AB}},
    };
    for (const auto &[role, tones] : expected) {
        EXPECT_EQ(light.role(QLatin1String(role)), tones.first) << role << std::hex << light.role(QLatin1String(role));
        EXPECT_EQ(dark.role(QLatin1String(role)), tones.second) << role << std::hex << dark.role(QLatin1String(role));
    }
    // The primary palette keeps the seed's hue at the chroma floor of 48.
    const CorePalette core = CorePalette::of(0xFF22795A);
    EXPECT_NEAR(core.primary.hue(), Hct::fromArgb(0xFF22795A).hue(), 1e-9);
    EXPECT_DOUBLE_EQ(core.primary.chroma(), 48.0);
    EXPECT_DOUBLE_EQ(core.tertiary.hue(), core.primary.hue() + 60.0);
}

TEST(Theme, FollowsTheDarkThemeSwitchLive)
{
    // Each object is built on the one before it, and reverse destruction takes the theme down
    // first, the settings last. The preferences start empty, so the light theme seen below is the
    // default.
    SettingService settings(std::make_unique<MemoryPreferences>());
    RavoApp app(settings);
    Theme theme(app);
    EXPECT_FALSE(theme.dark());
    // The same colour as the light primary in the test above, so the theme's default seed has to
    // produce that scheme.
    EXPECT_EQ(theme.primary(), QColor(0x00, 0x6C, 0x4D));
    // Every role of the scheme is a property the screens can bind to.
    const ColorScheme light = ColorScheme::light(0xFF22795A);
    // property() gives an invalid QVariant for a name the theme lacks, which turns into an invalid
    // QColor, so a role without a property fails the comparison.
    for (const QString &role : ColorScheme::roleNames())
        EXPECT_EQ(theme.property(role.toLatin1()).value<QColor>(), QColor::fromRgba(light.role(role))) << role.toStdString();

    // Bindings follow the role's own change signal.
    const QMetaProperty primary = theme.metaObject()->property(theme.metaObject()->indexOfProperty("primary"));
    // An assertion, because the spy below needs a real signal to connect to.
    ASSERT_TRUE(primary.hasNotifySignal());
    QSignalSpy primaryChanged(&theme, primary.notifySignal());
    app.setDarkTheme(true);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.primary(), QColor(0x6A, 0xDB, 0xAD));
    EXPECT_EQ(theme.surface(), QColor(0x19, 0x1C, 0x1A));
    // No event loop runs after the switch, so the signal has to be emitted within setDarkTheme()
    // itself.
    EXPECT_FALSE(primaryChanged.isEmpty());
    EXPECT_EQ(settings.getBool(QStringLiteral("dark_theme")), true) << "the switch is stored";
}
