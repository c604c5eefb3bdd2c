#pragma once

// How a scan layer's analysed levels become colours: the level mapping with its soft knee, the
// custom level curve, the five palettes, the 1024-entry gradient table, and the settings record
// that carries a consistent copy of the look to the render worker.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

namespace tq
{

constexpr int kSpectralPalettes = 5;
constexpr int kGradientTableSize = 1024;
constexpr int kMaxScanGradientStops = 8;
// Gradient stops are the notes' GradientStop: p the position 0..1, c the ARGB colour.
// Mapped levels at or below this are blank.
constexpr float kBlankLevel = 0.003f;

struct LevelCurve
{
    bool enabled = false;
    std::vector<std::pair<float, float>> points;  // (x, y) in 0..1, sorted by x

    float evaluate (float x) const noexcept;
    // Sorts by x, clamps to 0..1; fewer than two points become (0, 0) and (1, 1).
    void normalise();
};

float evaluateLevelCurve (const std::vector<std::pair<float, float>>& points, float x) noexcept;

using GradientTable = std::array<juce::uint32, kGradientTableSize>;

// The look as the render worker uses it.
struct SpectralColourSettings
{
    bool useLevelCurve = false;
    std::vector<std::pair<float, float>> levelCurve;
    float floorDb = -74.0f, brightness = 4.0f, lineWidth = 0.0f, knee = 0.5f, noiseSuppression = 0.2f;
    int octaveShift = 0;
    bool wholeLayerReference = false;
    int ridgeSmoothing = 1;
    int palette = 0;  // the effective palette; -1: the colour table
    std::vector<GradientStop> stops;
    GradientTable colourTable {};
    juce::uint32 customColour = 0;  // the theme's accent colour when the copy was made
    int settingsGeneration = 0;

    // The mapped level of a normalised level x (0 = blank).
    float mapLevel (float x) const noexcept;
};

// The level mapping of one settings record with its constants worked out once, for renders.
class SpectralLevelMap
{
public:
    explicit SpectralLevelMap (const SpectralColourSettings& settings);
    float operator() (float x) const noexcept;

private:
    const std::vector<std::pair<float, float>>* curve = nullptr;  // set: the level curve
    float floor = 0.0f, range = 1.0f, kneeRange = 1.0f, exponent = 1.0f;
};

// Palette colour of v (0..1) with alpha applied last. A custom colour with alpha 0 stands for
// the theme's accent colour.
juce::Colour paletteColour (int palette, float value, float alpha = 1.0f, juce::Colour customColour = {});
// The render worker's opaque variant: a custom colour with alpha 0 is white.
juce::uint32 opaquePaletteColour (int palette, float value, juce::uint32 customColour) noexcept;

// The curve the "CUSTOM" button starts from: the simple mapping's shape.
LevelCurve makeLevelCurve (float floorDb, float knee, float brightness);

// The stops sorted and clamped, an empty list one black stop, a single stop doubled at 1.
std::vector<GradientStop> normaliseGradientStops (std::vector<GradientStop> stops);
GradientTable buildGradientTable (const std::vector<GradientStop>& stops);

// Colours of a mapped level u for one job: the table or the opaque palette, looked up in
// 4096 steps so that a render does not interpolate per pixel.
class SpectralColourLookup
{
public:
    explicit SpectralColourLookup (const SpectralColourSettings& settings);
    juce::uint32 operator() (float u) const noexcept
    {
        const int i = static_cast<int> (u * static_cast<float> (steps - 1) + 0.5f);
        return entries[static_cast<size_t> (juce::jlimit (0, steps - 1, i))];
    }

private:
    int steps = 4096;  // the table's 1024 entries themselves when it is in use
    std::vector<juce::uint32> entries;
};

} // namespace tq
