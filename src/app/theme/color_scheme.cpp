/*
 * Turns a seed colour into named colour roles. ColorScheme::light and dark go through build, which
 * derives six palettes from the seed and walks roleTable, asking each role's palette for the tone
 * of the chosen brightness. The table also supplies roleNames, so a role added there appears in
 * the schemes and in the name list alike.
 */
#include "app/theme/color_scheme.h"

#include <algorithm>

namespace ravo::theme {

namespace {

// The values index the palettes array in ColorScheme::build, so both must keep the same order.
enum Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

struct RoleTones
{
    const char *name;
    Palette palette;
    int light;
    int dark;
};

// The Material 3 baseline: which palette and tone each role takes in each brightness.
constexpr RoleTones roleTable[] = {
    {"primary", Primary, 40, 80},
    {"onPrimary", Primary, 100, 20},
    {"primaryContainer", Primary, 90, 30},
    {"onPrimaryContainer", Primary, 10, 90},
    {"inversePrimary", Primary, 80, 40},
    {"secondary", Secondary, 40, 80},
    {"onSecondary", Secondary, 100, 20},
    {"secondaryContainer", Secondary, 90, 30},
    {"onSecondaryContainer", Secondary, 10, 90},
    {"tertiary", Tertiary, 40, 80},
    {"onTertiary", Tertiary, 100, 20},
    {"tertiaryContainer", Tertiary, 90, 30},
    {"onTertiaryContainer", Tertiary, 10, 90},
    {"error", Error, 40, 80},
    {"onError", Error, 100, 20},
    {"errorContainer", Error, 90, 30},
    {"onErrorContainer", Error, 10, 80},
    {"background", Neutral, 99, 10},
    {"onBackground", Neutral, 10, 90},
    {"surface", Neutral, 99, 10},
    {"onSurface", Neutral, 10, 90},
    {"surfaceVariant", NeutralVariant, 90, 30},
    {"onSurfaceVariant", NeutralVariant, 30, 80},
    {"outline", NeutralVariant, 50, 60},
    {"outlineVariant", NeutralVariant, 80, 30},
    {"shadow", Neutral, 0, 0},
    {"scrim", Neutral, 0, 0},
    {"inverseSurface", Neutral, 20, 90},
    {"onInverseSurface", Neutral, 95, 20},
};

} // namespace

// Solving a tone is a long numeric search, so results are kept. The cache changes inside a const
// method without a lock, so threads must not share a palette.
Argb TonalPalette::tone(int tone) const
{
    const auto it = m_cache.find(tone);
    if (it != m_cache.end())
        return it->second;
    const Argb argb = Hct::from(m_hue, m_chroma, tone).argb();
    m_cache.emplace(tone, argb);
    return argb;
}

// Keeps the seed's own chroma, without the floor of 48 that CorePalette::of sets for its primary
// palette.
TonalPalette TonalPalette::ofSeed(Argb seed)
{
    const Hct hct = Hct::fromArgb(seed);
    return TonalPalette(hct.hue(), hct.chroma());
}

CorePalette CorePalette::of(Argb seed)
{
    const Hct hct = Hct::fromArgb(seed);
    const double hue = hct.hue();
    // The floor keeps primary colourful for a dull seed: chroma 10 becomes 48. Tertiary's hue may
    // pass 360 (330 gives 390) and is wrapped only when a tone is solved.
    return CorePalette{TonalPalette(hue, std::max(48.0, hct.chroma())),
                       TonalPalette(hue, 16.0),
                       TonalPalette(hue + 60.0, 24.0),
                       TonalPalette(hue, 4.0),
                       TonalPalette(hue, 8.0),
                       TonalPalette(25.0, 84.0)};
}

ColorScheme ColorScheme::build(Argb seed, bool dark)
{
    const CorePalette core = CorePalette::of(seed);
    // Pointers, so that roles sharing a tone also share the cache: background and surface both
    // take neutral 99 in the light scheme.
    const TonalPalette *palettes[] = {&core.primary, &core.secondary,      &core.tertiary,
                                      &core.neutral, &core.neutralVariant, &core.error};
    ColorScheme scheme;
    for (const RoleTones &role : roleTable)
        scheme.m_roles.insert(QLatin1String(role.name), palettes[role.palette]->tone(dark ? role.dark : role.light));
    return scheme;
}

ColorScheme ColorScheme::light(Argb seed)
{
    return build(seed, false);
}

ColorScheme ColorScheme::dark(Argb seed)
{
    return build(seed, true);
}

const std::vector<QString> &ColorScheme::roleNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        for (const RoleTones &role : roleTable)
            list.emplace_back(QLatin1String(role.name));
        return list;
    }();
    return names;
}

} // namespace ravo::theme
