// The scan look: level mapping and curve, the palettes at their stops, the gradient table and
// the analyzer's stop operations with their limits.

#include "processor/scan/SpectralAnalyzer.h"
#include "processor/scan/SpectralColours.h"

#include "app/Theme.h"
#include "ui/RollUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// Colour channels may differ by one step from rounding; the alpha must be exact.
void expectColourNear (juce::uint32 actual, juce::uint32 expected, const std::string& where)
{
    const juce::Colour a (actual), e (expected);
    EXPECT_EQ (a.getAlpha(), e.getAlpha()) << where;
    EXPECT_NEAR (a.getRed(), e.getRed(), 1) << where;
    EXPECT_NEAR (a.getGreen(), e.getGreen(), 1) << where;
    EXPECT_NEAR (a.getBlue(), e.getBlue(), 1) << where;
}

TEST (SpectralColours, LevelMappingTable)
{
    struct Case { float x, floorDb, knee, brightness; float expected; };
    // Levels lie on a 90 dB scale, so a floor of -74 sits at 16 / 90 = 0.178 and blanks a level of
    // 0.1. Above the floor the level is scaled by a smoothstep over the knee and raised to 1 /
    // brightness: 0.5 with brightness 4 gives 0.841.
    const Case cases[] = {
        { 0.5f, -90.0f, 0.5f, 4.0f, std::pow (0.5f, 0.25f) },  // smoothstep(1) x 0.5, to the 1/4
        { 0.5f, 0.0f, 0.5f, 4.0f, 0.0f },                      // floor 0: blank
        { 1.0f, 0.0f, 0.5f, 4.0f, 0.0f },
        { 0.1f, -74.0f, 0.5f, 4.0f, 0.0f },                    // below the floor
        { 1.0f, -74.0f, 0.5f, 4.0f, 1.0f },
        { 0.25f, -90.0f, 1.0f, 1.0f, 0.25f * 0.25f * (3.0f - 0.5f) * 0.25f },  // knee over the whole range
        { 0.5f, -90.0f, 0.5f, 0.0f, std::pow (0.5f, 10.0f) },  // brightness below 0.1 counts as 0.1
    };
    for (const auto& c : cases)
    {
        SpectralColourSettings s;
        s.floorDb = c.floorDb;
        s.knee = c.knee;
        s.brightness = c.brightness;
        EXPECT_NEAR (s.mapLevel (c.x), c.expected, 1.0e-4) << c.x << " " << c.floorDb << " " << c.brightness;
    }
}

TEST (SpectralColours, LevelCurveEvaluatesNormalisesAndReplacesTheMapping)
{
    LevelCurve curve;
    EXPECT_FLOAT_EQ (curve.evaluate (1.7f), 1.0f) << "fewer than two points: the level itself, clamped";
    // Out of order and with one value below 0: normalise sorts by level and clamps, so (0.5, -3)
    // becomes the middle point (0.5, 0).
    curve.points = { { 0.8f, 0.9f }, { 0.2f, 0.1f }, { 0.5f, -3.0f } };
    curve.normalise();
    ASSERT_EQ (curve.points.size(), 3u);
    EXPECT_FLOAT_EQ (curve.points[1].first, 0.5f);
    EXPECT_FLOAT_EQ (curve.points[1].second, 0.0f);
    struct Case { float x, y; };
    // Straight lines join the points: 0.35 is halfway from 0.1 down to 0, so 0.05, and 0.65 is
    // halfway from 0 up to 0.9, so 0.45. Outside the points the end values hold.
    for (const auto& c : { Case { 0.0f, 0.1f }, Case { 0.2f, 0.1f }, Case { 0.35f, 0.05f }, Case { 0.65f, 0.45f },
                           Case { 0.8f, 0.9f }, Case { 1.0f, 0.9f } })
        EXPECT_NEAR (curve.evaluate (c.x), c.y, 1.0e-6) << c.x;
    LevelCurve single;
    single.points = { { 0.4f, 0.4f } };
    // A single point makes no curve and is replaced by the straight line from (0, 0) to (1, 1).
    single.normalise();
    EXPECT_EQ (single.points, (std::vector<std::pair<float, float>> { { 0.0f, 0.0f }, { 1.0f, 1.0f } }));

    SpectralColourSettings s;
    s.useLevelCurve = true;
    s.levelCurve = curve.points;
    // With the curve in use, the floor, knee and brightness have no say: the result is the curve's
    // own 0.45.
    EXPECT_NEAR (s.mapLevel (0.65f), 0.45f, 1.0e-6);
    EXPECT_EQ (s.mapLevel (0.5f), 0.0f) << "a curve result at or below 0.003 is blank";
}

TEST (SpectralColours, MakeLevelCurveFollowsTheSimpleMapping)
{
    const auto curve = makeLevelCurve (-74.0f, 0.5f, 4.0f);
    EXPECT_TRUE (curve.enabled);
    // The bottom, the floor, the knee and the top. The floor of -74 is at 0.178, the knee halfway
    // from there to 1 is at 0.589, and its value is 0.5 to the 1/4 = 0.841.
    const std::pair<float, float> expected[] = { { 0.0f, 0.0f }, { 0.178f, 0.0f }, { 0.589f, 0.841f }, { 1.0f, 1.0f } };
    ASSERT_EQ (curve.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (curve.points[i].first, expected[i].first, 1.0e-3) << i;
        EXPECT_NEAR (curve.points[i].second, expected[i].second, 1.0e-3) << i;
    }
    // A floor of -90 is at 0, the same place as the bottom point, so one of the four falls away.
    EXPECT_EQ (makeLevelCurve (-90.0f, 0.5f, 4.0f).points.size(), 3u) << "no floor point at the bottom";
    EXPECT_NEAR (mapLevelCurve (0.589, -74.0, 0.5, 4.0), 0.841, 1.0e-3);
}

TEST (SpectralColours, EachPaletteAtItsStops)
{
    struct Case { int palette; float v; juce::uint32 argb; };
    // The stops are evenly spaced: fifths for palette 0, thirds for 1, 2 and 4, halves for 3,
    // whose middle stop is the custom colour passed in below.
    const Case cases[] = {
        { 0, 0.0f, 0xff000000 }, { 0, 0.2f, 0xff38004d }, { 0, 0.4f, 0xffc40099 }, { 0, 0.6f, 0xffeb3800 },
        { 0, 0.8f, 0xfff7b800 }, { 0, 1.0f, 0xfff7fa66 },
        { 1, 0.0f, 0xff020617 }, { 1, 1.0f / 3.0f, 0xff123c8c }, { 1, 2.0f / 3.0f, 0xff22d3ee }, { 1, 1.0f, 0xffffffff },
        { 2, 0.0f, 0xff440154 }, { 2, 1.0f / 3.0f, 0xff31688e }, { 2, 2.0f / 3.0f, 0xff35b779 }, { 2, 1.0f, 0xfffde725 },
        { 3, 0.0f, 0xff020617 }, { 3, 0.5f, 0xffff8000 }, { 3, 1.0f, 0xffffffff },
        { 4, 0.0f, 0xff020a07 }, { 4, 1.0f / 3.0f, 0xff047857 }, { 4, 2.0f / 3.0f, 0xff22c55e }, { 4, 1.0f, 0xfff7fee7 },
        { -3, 0.6f, 0xffeb3800 }, { 9, 0.0f, 0xff020a07 }, { 1, 7.0f, 0xffffffff },  // clamped palette and value
    };
    for (const auto& c : cases)
    {
        const auto where = "palette " + std::to_string (c.palette) + " at " + std::to_string (c.v);
        // Both variants are held to the same table, so the picture painted by the worker cannot
        // drift from colours shown elsewhere.
        expectColourNear (paletteColour (c.palette, c.v, 1.0f, juce::Colour (0xffff8000)).getARGB(), c.argb, where);
        expectColourNear (opaquePaletteColour (c.palette, c.v, 0xffff8000), c.argb, where);
    }
    // Halfway between two stops of palette 1, channel by channel.
    expectColourNear (paletteColour (1, 0.5f).getARGB(), juce::Colour (0xff123c8c).interpolatedWith (juce::Colour (0xff22d3ee), 0.5f).getARGB(), "mid");

    // A custom colour with alpha 0: the theme's accent, or white in the worker's opaque variant.
    expectColourNear (paletteColour (3, 0.5f).getARGB(), getTheme().getAccentColour().withAlpha (1.0f).getARGB(), "accent");
    // Alpha 0 means no custom colour. This variant answers white, without asking the theme.
    expectColourNear (opaquePaletteColour (3, 0.5f, 0), 0xffffffff, "white");
    EXPECT_NEAR (paletteColour (2, 1.0f, 0.5f).getAlpha(), 128, 1) << "the alpha is applied last";
}

TEST (SpectralColours, GradientTableFromStops)
{
    // The stops come in reverse order and must be sorted. Of the 1024 entries, 306 is just below
    // position 0.3 and 717 just above 0.7, so the entries outside them hold the end colours.
    const auto table = buildGradientTable ({ { 0.7f, static_cast<std::int32_t> (0xff0000ff) }, { 0.3f, static_cast<std::int32_t> (0xffff0000) } });
    for (int i : { 0, 150, 306 })
        EXPECT_EQ (table[static_cast<size_t> (i)], 0xffff0000u) << i;
    for (int i : { 717, 900, 1023 })
        EXPECT_EQ (table[static_cast<size_t> (i)], 0xff0000ffu) << i;
    // Entry 512 is about position 0.5, halfway between the stops, so both red and blue must be
    // present.
    const juce::Colour mid (table[512]);
    EXPECT_GT (mid.getRed(), 100);
    EXPECT_GT (mid.getBlue(), 100);

    EXPECT_EQ (buildGradientTable ({})[700], 0xff000000u) << "no stops: black";
    const auto single = buildGradientTable ({ { 0.6f, 0x4012ab34 } });
    EXPECT_EQ (single[0], 0xff12ab34u) << "one stop: its colour everywhere, opaque";
    EXPECT_EQ (single[1023], 0xff12ab34u);
    // Positions 1.5 and -0.5 are clamped to 1 and 0, and the stops sorted, so the second one given
    // comes first.
    const auto clamped = normaliseGradientStops ({ { 1.5f, -1 }, { -0.5f, static_cast<std::int32_t> (0xff000000) } });
    EXPECT_EQ (clamped.front().p, 0.0f);
    EXPECT_EQ (clamped.back().p, 1.0f);
}

TEST (SpectralColours, StopOperationsAndTheirLimits)
{
    SpectralAnalyzer a;
    EXPECT_EQ (a.getGradientStopCount(), 3);
    // A middle stop keeps 0.01 away from its neighbours, so a move to 1.0 ends at 0.99.
    a.moveGradientStop (1, 1.0f);
    EXPECT_FLOAT_EQ (a.getGradientStop (1).p, 0.99f);
    a.moveGradientStop (0, 0.3f);
    EXPECT_FLOAT_EQ (a.getGradientStop (0).p, 0.0f) << "the first stop stays at 0";
    a.moveGradientStop (2, 0.2f);
    EXPECT_FLOAT_EQ (a.getGradientStop (2).p, 1.0f) << "the last stop stays at 1";
    // Back to 0.5, where the next add puts a second stop on the same position.
    a.moveGradientStop (1, 0.5f);
    a.moveGradientStop (7, 0.1f);  // out of range: ignored
    EXPECT_EQ (a.getGradientStopCount(), 3);

    EXPECT_EQ (a.addGradientStop (0.5f), 2) << "the later of two equal positions";
    EXPECT_EQ (static_cast<juce::uint32> (a.getGradientStop (2).c), paletteColour (0, 0.5f).getARGB()) << "coloured from the palette";
    EXPECT_EQ (a.addGradientStop (0.0f), 1) << "clamped to 0.01";
    EXPECT_FLOAT_EQ (a.getGradientStop (1).p, 0.01f);
    // There are five stops by now. The three added at 0.45, 0.5 and 0.55 fill the limit of eight
    // and leave three stops at 0.5, indices 3 to 5.
    for (int i = a.getGradientStopCount(); i < 8; ++i)
        EXPECT_GE (a.addGradientStop (0.2f + 0.05f * static_cast<float> (i)), 0);
    EXPECT_EQ (a.addGradientStop (0.4f), -1) << "a ninth stop";
    EXPECT_EQ (a.getGradientStopCount(), 8);

    // a middle stop between equal neighbours: the crossing bounds taken in increasing order
    ASSERT_FLOAT_EQ (a.getGradientStop (3).p, 0.5f);
    ASSERT_FLOAT_EQ (a.getGradientStop (5).p, 0.5f);
    // The neighbours at 0.5 give a lower bound of 0.51 and an upper bound of 0.49. Taken in
    // increasing order they allow 0.49 to 0.51, so 0.9 ends at 0.51.
    a.moveGradientStop (4, 0.9f);
    EXPECT_FLOAT_EQ (a.getGradientStop (4).p, 0.51f);

    a.removeGradientStop (0);
    a.removeGradientStop (7);
    EXPECT_EQ (a.getGradientStopCount(), 8) << "end stops stay";
    // Removing index 1 moves the next stop into its place, so repeating it takes out all the
    // middle stops. The extra call after the loop then meets an end stop and is refused.
    while (a.getGradientStopCount() > 2)
        a.removeGradientStop (1);
    a.removeGradientStop (1);
    EXPECT_EQ (a.getGradientStopCount(), 2);
    // Reading clamps the index, so -4 gives the first stop and 40 the last, whereas moving an
    // index out of range is ignored.
    EXPECT_EQ (a.getGradientStop (-4).p, 0.0f);
    EXPECT_EQ (a.getGradientStop (40).p, 1.0f);
}

TEST (SpectralColours, CustomGradientIsSeededOnceAndPaletteLeavesIt)
{
    SpectralAnalyzer a;
    a.setPalette (2);
    EXPECT_EQ (a.getEffectivePalette(), 2);
    ScanLayerAnalyzer& layer = a;  // what the colour picker uses
    EXPECT_FALSE (layer.usesCustomGradient());
    EXPECT_EQ (layer.getNumGradientStops(), 3);

    a.setGradientFromPalette (true);
    EXPECT_TRUE (layer.usesCustomGradient());
    // While the custom gradient is in use, -1 stands in for a palette number; the chosen palette,
    // 2, is remembered and comes back later.
    EXPECT_EQ (a.getEffectivePalette(), -1);
    EXPECT_EQ (layer.getGradientStopColour (0), 0xff440154u) << "seeded from the palette";
    EXPECT_EQ (a.getColourTable()[0], 0xff440154u);

    layer.setGradientStopColour (0, 0xffff0000);
    layer.setGradientStopColour (9, 0xff00ff00);  // ignored
    // Setting a stop's colour through the layer changes the stop; applying the gradient is what
    // brings it into the table.
    layer.applyCustomGradient();
    EXPECT_EQ (a.getColourTable()[0], 0xffff0000u);
    // An add at 0.0 is clamped to 0.01, and 0.01 x 1023 is 10.2, so entry 10 holds the colour the
    // new stop should take.
    const auto tableAtStop = a.getColourTable()[10];
    const int idx = a.addGradientStop (0.0f);
    EXPECT_EQ (static_cast<juce::uint32> (a.getGradientStop (idx).c), tableAtStop) << "from the table while it is in use";

    a.setGradientFromPalette (false);
    EXPECT_FALSE (layer.usesCustomGradient());
    EXPECT_EQ (a.getEffectivePalette(), 2);
    // Only the first switch seeds the stops. Seeding again would overwrite the red set above with
    // the palette's colour.
    a.setGradientFromPalette (true);
    EXPECT_EQ (layer.getGradientStopColour (0), 0xffff0000u) << "later switches keep the user's colours";
    // 17 is clamped to the last palette, 4, and choosing a palette also leaves the custom
    // gradient.
    a.setPalette (17);
    EXPECT_EQ (a.palette, 4);
    EXPECT_EQ (a.getEffectivePalette(), 4);
}

TEST (SpectralColours, EveryRequestCarriesANewSettingsGeneration)
{
    SpectralAnalyzer a;
    a.floorDb = -30.0f;
    a.syncColourSettings();
    const auto first = a.takeColourRequest();
    // Nothing changed between the two takes, yet the number rises: it counts requests, so a later
    // one can be told from an earlier one with the same look.
    const auto second = a.takeColourRequest();
    EXPECT_EQ (first.floorDb, -30.0f);
    EXPECT_GT (second.settingsGeneration, first.settingsGeneration);
    a.floorDb = -50.0f;
    EXPECT_EQ (a.takeColourRequest().floorDb, -30.0f) << "only a sync takes the look";
    a.rebuildColourSnapshot();  // no analysis: only the stored settings change
    EXPECT_EQ (a.takeColourRequest().floorDb, -50.0f);
    EXPECT_EQ (a.getDisplaySnapshot(), nullptr);
}

} // namespace
} // namespace tq
