/*
 * Turns a normalised level into an ARGB colour in two steps: a level mapping, then a palette or
 * gradient lookup. SpectralLevelMap maps the level through a piecewise-linear curve or through a
 * floor, soft knee and brightness exponent, and SpectralColourLookup turns the result into a
 * colour from a table filled beforehand. Custom gradients pass through normaliseGradientStops
 * before buildGradientTable samples them, which guarantees two sorted stops to work with. A level
 * map points into its settings record instead of copying the curve, so the record must outlive it.
 */
#include "processor/scan/SpectralColours.h"

#include "app/Theme.h"
#include "ui/RollUtilities.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Expects the points sorted by x. Fewer than two points act as the identity clamped to 0..1, and
// outside the points the end values hold. With (0, 0), (0.5, 0.2), (1, 1) and x = 0.75, the last
// pair is used, t is 0.5 and the result 0.6.
float evaluateLevelCurve (const std::vector<std::pair<float, float>>& points, float x) noexcept
{
    if (points.size() < 2)
        return juce::jlimit (0.0f, 1.0f, x);
    if (x <= points.front().first)
        return points.front().second;
    if (x >= points.back().first)
        return points.back().second;
    size_t i = 1;
    while (i < points.size() - 1 && x > points[i].first)
        ++i;
    const auto& [x0, y0] = points[i - 1];
    const auto& [x1, y1] = points[i];
    const float t = juce::jlimit (0.0f, 1.0f, (x - x0) / std::max (1.0e-6f, x1 - x0));
    return y0 + (y1 - y0) * t;
}

float LevelCurve::evaluate (float x) const noexcept
{
    return evaluateLevelCurve (points, x);
}

void LevelCurve::normalise()
{
    // Clamping after the sort cannot upset the order, since it moves no x past another.
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [x, y] : points)
    {
        x = juce::jlimit (0.0f, 1.0f, x);
        y = juce::jlimit (0.0f, 1.0f, y);
    }
    if (points.size() < 2)
        points = { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
}

float SpectralColourSettings::mapLevel (float x) const noexcept
{
    return SpectralLevelMap (*this) (x);
}

// The steps of mapLevelCurve in single precision, its divisions taken once.
SpectralLevelMap::SpectralLevelMap (const SpectralColourSettings& s)
{
    if (s.useLevelCurve)
        curve = &s.levelCurve;
    // Puts the floor on the 0..1 scale, where 1 is 0 dB and 0 is -90 dB: a floor of -74 dB becomes
    // 16 / 90, about 0.178.
    floor = juce::jlimit (0.0f, 1.0f, (s.floorDb + 90.0f) / 90.0f);
    // The lower bounds here and below prevent a division by zero when the floor reaches 1, the
    // knee is 0 or the brightness is 0.
    range = 1.0f / std::max (0.001f, 1.0f - floor);
    kneeRange = 1.0f / std::max (1.0e-4f, (1.0f - floor) * s.knee);
    exponent = 1.0f / std::max (0.1f, s.brightness);
}

float SpectralLevelMap::operator() (float x) const noexcept
{
    if (curve != nullptr)
    {
        const float v = evaluateLevelCurve (*curve, x);
        return v <= kBlankLevel ? 0.0f : v;
    }
    if (x < floor)
        return 0.0f;
    const float base = juce::jlimit (0.0f, 1.0f, (x - floor) * range);
    const float g = juce::jlimit (0.0f, 1.0f, (x - floor) * kneeRange);
    // A smoothstep over the knee fades in the linear ramp. With floor -74, knee 0.5 and brightness
    // 4, x = 0.5 gives base 0.39 and g 0.78, so v is 0.34 and its fourth root 0.77.
    const float v = (3.0f - 2.0f * g) * g * g * base;
    // The blank test looks at v before the exponent, which would lift faint levels well above the
    // threshold: at brightness 4, 0.003 would come out as 0.23.
    return v <= kBlankLevel ? 0.0f : std::pow (v, exponent);
}

namespace
{

// Spaces the stops evenly over 0..1. Limiting s to count - 2 lets v = 1 use the last pair with a
// fraction of 1 instead of reading past the array.
juce::Colour interpolateStops (const juce::uint32* stops, int count, float v)
{
    const float e = v * static_cast<float> (count - 1);
    const int s = juce::jlimit (0, count - 2, static_cast<int> (std::floor (e)));
    return juce::Colour (stops[s]).interpolatedWith (juce::Colour (stops[s + 1]), e - static_cast<float> (s));
}

// Five linear pieces, each 0.2 wide. Every piece starts from the colour the one before ends on, so
// a changed constant must be changed on both sides of the joint to avoid a visible edge.
juce::Colour heatColour (float v)
{
    float r = 0, g = 0, b = 0;
    if (v < 0.2f)
    {
        const float t = v / 0.2f;
        r = 0.22f * t; b = 0.3f * t;
    }
    else if (v < 0.4f)
    {
        const float t = (v - 0.2f) / 0.2f;
        r = 0.22f + 0.55f * t; b = 0.3f + 0.3f * t;
    }
    else if (v < 0.6f)
    {
        const float t = (v - 0.4f) / 0.2f;
        r = 0.77f + 0.15f * t; g = 0.22f * t; b = 0.6f - 0.6f * t;
    }
    else if (v < 0.8f)
    {
        const float t = (v - 0.6f) / 0.2f;
        r = 0.92f + 0.05f * t; g = 0.22f + 0.5f * t;
    }
    else
    {
        const float t = (v - 0.8f) / 0.2f;
        r = 0.97f; g = 0.72f + 0.26f * t; b = 0.4f * t;
    }
    return juce::Colour::fromFloatRGBA (r, g, b, 1.0f);
}

juce::Colour opaquePalette (int palette, float v, juce::Colour custom)
{
    static constexpr juce::uint32 ice[] = { 0xff020617, 0xff123c8c, 0xff22d3ee, 0xffffffff };
    static constexpr juce::uint32 viridis[] = { 0xff440154, 0xff31688e, 0xff35b779, 0xfffde725 };
    static constexpr juce::uint32 moss[] = { 0xff020a07, 0xff047857, 0xff22c55e, 0xfff7fee7 };
    v = juce::jlimit (0.0f, 1.0f, v);
    switch (juce::jlimit (0, kSpectralPalettes - 1, palette))
    {
        case 0: return heatColour (v);
        case 1: return interpolateStops (ice, 4, v);
        case 2: return interpolateStops (viridis, 4, v);
        case 3:
        {
            const juce::uint32 stops[] = { 0xff020617, custom.getARGB(), 0xffffffff };
            return interpolateStops (stops, 3, v);
        }
        default: return interpolateStops (moss, 4, v);
    }
}

} // namespace

juce::Colour paletteColour (int palette, float value, float alpha, juce::Colour customColour)
{
    if (customColour.getAlpha() == 0)
        customColour = getTheme().getAccentColour();
    return opaquePalette (palette, value, customColour).withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::uint32 opaquePaletteColour (int palette, float value, juce::uint32 customColour) noexcept
{
    juce::Colour custom (customColour);
    // White stands in here so that this variant does not depend on the theme.
    if (custom.getAlpha() == 0)
        custom = juce::Colours::white;
    return opaquePalette (palette, value, custom).getARGB();
}

LevelCurve makeLevelCurve (float floorDb, float knee, float brightness)
{
    LevelCurve curve;
    curve.enabled = true;
    curve.points.push_back ({ 0.0f, 0.0f });
    const float e = juce::jlimit (0.0f, 1.0f, (floorDb + 90.0f) / 90.0f);
    if (e > 0.01f)
        curve.points.push_back ({ e, 0.0f });
    const float f = e + std::max (1.0e-4f, (1.0f - e) * knee);
    if (f < 0.97f)
        curve.points.push_back ({ f, static_cast<float> (mapLevelCurve (f, floorDb, knee, brightness)) });
    curve.points.push_back ({ 1.0f, static_cast<float> (mapLevelCurve (1.0, floorDb, knee, brightness)) });
    curve.normalise();
    return curve;
}

std::vector<GradientStop> normaliseGradientStops (std::vector<GradientStop> stops)
{
    if (stops.empty())
        stops.push_back ({ 0.0f, static_cast<std::int32_t> (0xff000000) });
    // Runs after the empty check, so an empty list also ends up with two stops.
    if (stops.size() == 1)
        stops.push_back ({ 1.0f, stops.front().c });
    std::stable_sort (stops.begin(), stops.end(), [] (const auto& a, const auto& b) { return a.p < b.p; });
    for (auto& s : stops)
        s.p = juce::jlimit (0.0f, 1.0f, s.p);
    return stops;
}

GradientTable buildGradientTable (const std::vector<GradientStop>& input)
{
    const auto stops = normaliseGradientStops (input);
    const auto count = stops.size();
    GradientTable table {};
    size_t j = 0;
    for (int i = 0; i < kGradientTableSize; ++i)
    {
        const float x = static_cast<float> (i) / static_cast<float> (kGradientTableSize - 1);
        // x grows with i, so j moves forward only. The bound keeps j + 1 on a real stop, and stops
        // at the same position are stepped over, which gives a hard colour edge there.
        while (j + 1 < count - 1 && x >= stops[j + 1].p)
            ++j;
        const float p0 = stops[j].p, p1 = stops[j + 1].p;
        const float t = juce::jlimit (0.0f, 1.0f, (x - p0) / std::max (1.0e-6f, p1 - p0));
        const auto c = juce::Colour (static_cast<juce::uint32> (stops[j].c)).interpolatedWith (juce::Colour (static_cast<juce::uint32> (stops[j + 1].c)), t);
        // The renders write these values straight into premultiplied pixels, which is correct for
        // opaque colours alone.
        table[static_cast<size_t> (i)] = c.withAlpha (static_cast<juce::uint8> (255)).getARGB();
    }
    return table;
}

SpectralColourLookup::SpectralColourLookup (const SpectralColourSettings& settings)
{
    if (settings.palette < 0)
    {
        steps = kGradientTableSize;
        entries.assign (settings.colourTable.begin(), settings.colourTable.end());
        return;
    }
    entries.resize (static_cast<size_t> (steps));
    // Entry i holds the colour for i / (steps - 1), the same scale by which operator() rounds a
    // level to an index.
    for (int i = 0; i < steps; ++i)
        entries[static_cast<size_t> (i)] = opaquePaletteColour (settings.palette, static_cast<float> (i) / static_cast<float> (steps - 1),
                                                               settings.customColour);
}

} // namespace tq
