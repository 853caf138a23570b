/*
 * Converts sRGB colours to CAM16 hue and chroma plus CIE L* tone, and searches for the sRGB colour
 * that best meets a requested triple. The forward path runs from linear RGB through XYZ and cone
 * responses in Cam16::fromArgb; linrgbFromJch undoes the same steps, so a change to one side must
 * be mirrored in the other. Hct::from calls solve, which fixes the tone as a luminance, then gives
 * up chroma first, hue second and finally all colour. Both directions share one set of viewing
 * conditions, computed once on first use.
 */
#include "app/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace ravo::theme {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// sRGB (D65) to CIE XYZ and back, linear RGB on a 0-100 scale.
constexpr Mat3 srgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                          {0.2126, 0.7152, 0.0722},
                          {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 xyzToSrgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                          {-0.9691452513005321, 1.8758853451067872, 0.04156585323417859},
                          {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
// CAM16's cone responses from XYZ and back.
constexpr Mat3 xyzToCone{{{0.401288, 0.650173, -0.051461},
                          {-0.250268, 1.204414, 0.045854},
                          {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 coneToXyz{{{1.86206786, -1.01125463, 0.14918677},
                          {0.38752654, 0.62144744, -0.00897398},
                          {-0.01584150, -0.03412294, 1.04996444}}};
constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};

constexpr double labE = 216.0 / 24389.0;
// Slope of the linear part near black; with labE it makes both branches of labF and labInvF meet
// at L* 8.
constexpr double labKappa = 24389.0 / 27.0;

Vec3 multiply(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// fmod keeps the sign of its argument, so a negative angle needs one more turn: -30 becomes 330,
// and 390 becomes 30.
double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Undoes the sRGB transfer curve onto the 0-100 scale: 255 gives 100, 10 (0.039) still takes the
// linear part and 11 (0.043) the power curve.
double linearized(int component)
{
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double component)
{
    const double normalized = component / 100.0;
    const double value =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // Clamping after rounding keeps slightly negative or above-100 input inside one byte, so the
    // shifts in argbFromLinrgb cannot spill into a neighbouring channel.
    return std::clamp(int(std::lround(value * 255.0)), 0, 255);
}

Vec3 linrgbFromArgb(Argb argb)
{
    return {linearized(int((argb >> 16) & 0xFF)), linearized(int((argb >> 8) & 0xFF)), linearized(int(argb & 0xFF))};
}

Argb argbFromLinrgb(const Vec3 &rgb)
{
    return 0xFF000000u | (Argb(delinearized(rgb[0])) << 16) | (Argb(delinearized(rgb[1])) << 8) |
           Argb(delinearized(rgb[2]));
}

double labF(double t)
{
    return t > labE ? std::cbrt(t) : (labKappa * t + 16.0) / 116.0;
}

double labInvF(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > labE ? ft3 : (116.0 * ft - 16.0) / labKappa;
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return 116.0 * labF(y / 100.0) - 16.0;
}

double signum(double value)
{
    return value < 0 ? -1.0 : (value > 0 ? 1.0 : 0.0);
}

// The standard viewing conditions: D65 white, a mid-grey background (L* 50), average
// surround, adapting luminance of 200/pi times the background's relative luminance.
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;

    static const ViewingConditions &standard()
    {
        static const ViewingConditions conditions = make();
        return conditions;
    }

    static ViewingConditions make()
    {
        const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 white = multiply(xyzToCone, whitePointD65);

        const double f = 0.8 + surround / 10.0;
        const double c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0) : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        const Vec3 rgbD{d * (100.0 / white[0]) + 1.0 - d, d * (100.0 / white[1]) + 1.0 - d,
                        d * (100.0 / white[2]) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / whitePointD65[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * white[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // Positional, in the order of the fields: nbb also fills ncb, and f fills nc. Reordering
        // the fields would silently mix up the values.
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

// Linear RGB (0-100) of a CAM16 lightness, chroma and hue; may lie outside sRGB.
Vec3 linrgbFromJch(double j, double chroma, double hue)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    // The guard avoids dividing by zero at lightness 0; alpha 0 makes t and gamma 0, which leaves
    // a neutral colour.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = radians(hue);
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone;
    for (int i = 0; i < 3; ++i) {
        // Inverts x = 400f / (f + 27.13) from the forward path. A response beyond 400 would make
        // the base negative and its fractional power NaN, so it is cut to 0.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return multiply(xyzToSrgb, multiply(coneToXyz, cone));
}

double luminance(const Vec3 &linrgb)
{
    return srgbToXyz[1][0] * linrgb[0] + srgbToXyz[1][1] * linrgb[1] + srgbToXyz[1][2] * linrgb[2];
}

bool inGamut(const Vec3 &linrgb)
{
    constexpr double slack = 1e-7;
    return std::all_of(linrgb.begin(), linrgb.end(), [](double v) { return v >= -slack && v <= 100.0 + slack; });
}

// The colour of this hue and chroma whose luminance is y, found by bisection on the CAM16
// lightness (luminance grows with it); none when it falls outside sRGB.
std::optional<Vec3> linrgbAtLuminance(double hue, double chroma, double y)
{
    double low = 0.0;
    // Grows by halves through 150 and 225, stopping at the latest at the first value past 1000
    // (about 1139) if the luminance is not reached.
    double high = 100.0;
    // A colourful light colour can need a lightness above 100.
    while (luminance(linrgbFromJch(high, chroma, hue)) < y && high < 1000.0)
        high *= 1.5;
    Vec3 rgb{};
    for (int i = 0; i < 64; ++i) {
        const double mid = (low + high) / 2.0;
        rgb = linrgbFromJch(mid, chroma, hue);
        if (luminance(rgb) < y)
            low = mid;
        else
            high = mid;
    }
    rgb = linrgbFromJch((low + high) / 2.0, chroma, hue);
    // The second test catches a bracket that never reached y; the bisection would then end at one
    // of its edges.
    if (!inGamut(rgb) || std::abs(luminance(rgb) - y) > 1e-3)
        return std::nullopt;
    for (double &v : rgb)
        v = std::clamp(v, 0.0, 100.0);
    return rgb;
}

// The edge of sRGB between a chroma that fits (`inside`) and one that does not.
Vec3 bisectChroma(double hue, double y, double inside, double outside, Vec3 best)
{
    // Works in either direction, as `inside` may be the larger chroma. `best` starts as the colour
    // at `inside`, so there is a result even if no midpoint fits. A gap of 48 shrinks below 1e-10
    // in 40 halvings.
    for (int i = 0; i < 40; ++i) {
        const double mid = (inside + outside) / 2.0;
        if (const auto rgb = linrgbAtLuminance(hue, mid, y)) {
            best = *rgb;
            inside = mid;
        } else {
            outside = mid;
        }
    }
    return best;
}

// The colour of this hue and tone whose chroma is nearest the one asked for; none when
// sRGB holds no colour of that hue and tone. The chromas that fit form one interval,
// which starts above zero near black and white (CAM16's neutral is not sRGB's).
std::optional<Vec3> nearestChroma(double hue, double chroma, double y)
{
    if (const auto exact = linrgbAtLuminance(hue, chroma, y))
        return exact;
    constexpr double step = 1.0;
    // Looks for a fitting chroma to start from. If 48 is asked for and 0 fits, the search runs
    // between 0 and 48 and ends at the last chroma that fits, say 30.5.
    for (double c = 0.0; c < chroma; c += step) {
        if (const auto inside = linrgbAtLuminance(hue, c, y)) {
            // Below the interval's upper end: the fitting colour of most chroma.
            return bisectChroma(hue, y, c, chroma, *inside);
        }
    }
    // The interval lies above the chroma asked for (or there is none below 150).
    for (double c = chroma + step; c < 150.0; c += step) {
        // c - step is known not to fit: it is either the chroma asked for or the previous step,
        // both already refused. The result is the interval's lower end.
        if (const auto inside = linrgbAtLuminance(hue, c, y))
            return bisectChroma(hue, y, c, c - step, *inside);
    }
    return std::nullopt;
}

// Tone is kept throughout: each attempt solves for the same luminance y, and only chroma and then
// hue give way. Practically neutral, black or white requests skip the search, as a grey of that
// tone answers them.
Argb solve(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    hue = sanitizeDegrees(hue);
    const double y = yFromLstar(tone);
    if (const auto rgb = nearestChroma(hue, chroma, y))
        return argbFromLinrgb(*rgb);
    // Near white and black some hues do not exist at all: the nearest hue that does.
    for (double delta = 1.0; delta <= 180.0; delta += 1.0) {
        // Tries 1 degree to each side, then 2, up to the opposite hue. The candidates can leave 0
        // to 360 (hue 0 gives -1), so they are wrapped again.
        for (const double candidate : {hue + delta, hue - delta}) {
            if (const auto rgb = nearestChroma(sanitizeDegrees(candidate), chroma, y))
                return argbFromLinrgb(*rgb);
        }
    }
    return argbFromLstar(tone);
}

} // namespace

Cam16 Cam16::fromArgb(Argb argb)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const Vec3 cone = multiply(xyzToCone, multiply(srgbToXyz, linrgbFromArgb(argb)));
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        // The sign is taken off for the fractional power, which would be NaN for a negative base,
        // and put back in the next line.
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const auto [rA, gA, bA] = adapted;
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(radians(huePrime) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where a, b and u are 0 and the chroma
    // therefore comes out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    return Cam16{hue, alpha * std::sqrt(j / 100.0), j};
}

// Hue, chroma and tone are measured from the finished colour, so after Hct::from they describe
// what sRGB could show and may differ from the values asked for.
Hct::Hct(Argb argb) : m_argb(argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::fromArgb(Argb argb)
{
    return Hct(argb | 0xFF000000u);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solve(hue, chroma, tone));
}

double lstarFromArgb(Argb argb)
{
    return lstarFromY(luminance(linrgbFromArgb(argb)));
}

Argb argbFromLstar(double lstar)
{
    // The luminance weights sum to 1, so equal linear channels of value Y have luminance Y. L* 50
    // gives 18.4 and a component of 119.
    const int component = delinearized(yFromLstar(lstar));
    return 0xFF000000u | (Argb(component) << 16) | (Argb(component) << 8) | Argb(component);
}

} // namespace ravo::theme
