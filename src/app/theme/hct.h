#pragma once
// The HCT colour space (hue and chroma of CAM16 under standard viewing conditions, tone
// = CIE L*) that Material 3 builds its palettes in.
#include <QtGlobal>

namespace ravo::theme {

using Argb = quint32;

struct Cam16
{
    double hue = 0;    // degrees, [0, 360)
    double chroma = 0;
    double j = 0;      // lightness

    static Cam16 fromArgb(Argb argb);
};

class Hct
{
public:
    static Hct fromArgb(Argb argb);
    // The colour of this hue and tone with the chroma closest to the one asked for that
    // sRGB can show.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb argb() const { return m_argb; }

private:
    explicit Hct(Argb argb);
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    Argb m_argb = 0;
};

// CIE L* of a colour, and the grey of an L*.
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar);

} // namespace ravo::theme
