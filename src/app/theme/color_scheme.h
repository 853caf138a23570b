#pragma once
// Material 3 colour schemes from one seed colour: five tonal palettes in HCT (primary at
// the seed's hue with at least chroma 48, secondary 16, tertiary 60 degrees on at 24,
// neutrals 4 and 8, error at hue 25) and the roles taken from fixed tones of them.
#include "app/theme/hct.h"

#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace ravo::theme {

// All tones of one hue and chroma.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    static TonalPalette ofSeed(Argb seed);

    Argb tone(int tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
    mutable std::map<int, Argb> m_cache;
};

struct CorePalette
{
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
    static CorePalette of(Argb seed);
};

// The roles by name as the screens use them ("primary", "onPrimary", ...).
class ColorScheme
{
public:
    static ColorScheme light(Argb seed);
    static ColorScheme dark(Argb seed);

    Argb role(const QString &name) const { return m_roles.value(name); }
    bool has(const QString &name) const { return m_roles.contains(name); }
    const QHash<QString, Argb> &roles() const { return m_roles; }
    // Every role name, in a fixed order.
    static const std::vector<QString> &roleNames();

private:
    static ColorScheme build(Argb seed, bool dark);
    QHash<QString, Argb> m_roles;
};

} // namespace ravo::theme
