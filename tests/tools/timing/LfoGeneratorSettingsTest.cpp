// The LFO generator's readout texts, typed values, shape-grid rows and grid steps as exact tables.

#include "tools/timing/LfoGeneratorSettings.h"

#include "model/CurveEval.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Pins down the LFO generator's texts, input parsing and step tables with exact expected values.
// flatAt supplies a speed envelope of constant value, so the cycle counts in the rate and hint
// tests can be worked out by hand. Typed input yields an optional, where no value means the text
// was refused.
CCPointList flatAt (double v)
{
    CCPoint a, b;
    a.t = 0.0, a.v = v;
    b.t = 1.0, b.v = v;
    return { a, b };
}

TEST (LfoGeneratorSettings, RateReadoutTexts)
{
    struct Case
    {
        const char* name;
        double t0, t1, beats, bpm, cycles, cap, speed;
        int anchor;
        double envelope;
        const char* text;
    };
    // Four beats at 120 bpm last 2 s, so 4 cycles give 4 / 2 = 2 Hz and 4 / 4 = 1 cycle per beat.
    // t0 and t1 are fractions of the note: 0.25 to 0.75 of 4 beats is 2 beats, at 90 bpm 1.333 s,
    // and 3 cycles give 2.25 Hz. A cap of 0 means none; the suffix needs a rate above the cap and
    // shows it without decimals, cut and not rounded (229.6875 as 229).
    const Case cases[] = {
        { "four cycles over four beats", 0, 1, 4, 120, 4, 0, 1, 0, 1, "2.00 Hz  (1.00 cy/beat)" },
        { "speed multiplies", 0, 1, 4, 120, 4, 0, 0.5, 0, 1, "1.00 Hz  (0.50 cy/beat)" },
        { "stopped", 0, 1, 4, 120, 4, 0, 0.0, 0, 1, "0 Hz" },
        { "over the engine cap", 0, 1, 4, 120, 602, 229.6875, 1, 0, 1,
          "301.00 Hz  (150.50 cy/beat)  |  over ~229 Hz engine cap" },
        { "at the cap: no suffix", 0, 1, 4, 120, 458, 229.0, 1, 0, 1, "229.00 Hz  (114.50 cy/beat)" },
        { "no cap", 0, 1, 4, 120, 602, 0, 1, 0, 1, "301.00 Hz  (150.50 cy/beat)" },
        { "a tiny span counts as the whole host", 0.5, 0.5005, 4, 120, 4, 0, 1, 0, 1, "2.00 Hz  (1.00 cy/beat)" },
        { "a span under 0.001 beat counts as one beat", 0, 1, 0.0005, 120, 4, 0, 1, 0, 1, "8.00 Hz  (4.00 cy/beat)" },
        { "half a note at 90 bpm", 0.25, 0.75, 4, 90, 3, 0, 1, 0, 1, "2.25 Hz  (1.50 cy/beat)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LfoRateInputs in;
        in.t0 = c.t0, in.t1 = c.t1, in.noteBeats = c.beats, in.tempoBpm = c.bpm, in.cycles = c.cycles;
        in.engineCapHz = c.cap, in.speedAnchor = c.anchor, in.speedEnvelope = flatAt (c.envelope);
        EXPECT_EQ (formatLfoRateReadout (in, c.speed), juce::String (c.text));
    }
}

TEST (LfoGeneratorSettings, RateReadoutInBothModeUsesTheBaseCycles)
{
    // The other inputs keep their defaults. The divisors below count on a span of 2 seconds and 4
    // beats.
    LfoRateInputs in;
    in.cycles = 4, in.speedAnchor = 2, in.speedEnvelope = flatAt (0.5);
    // The expected value comes from the same integration the program uses, so this checks which of
    // its results the readout takes, not the integration itself.
    const double base = integrateSpeedCurve (4, 2, in.speedEnvelope).baseCycles;
    EXPECT_EQ (formatLfoRateReadout (in, 1.0),
               juce::String (base / 2.0, 2) + " Hz  (" + juce::String (base / 4.0, 2) + " cy/beat)");
}

TEST (LfoGeneratorSettings, CyclesHint)
{
    // A difference of 0.005 cycles is too small to mention, so the plain hint appears.
    EXPECT_EQ (lfoCyclesHint (4.0, 4.005), "Type a number of cycles, or a rate like 5hz.");
    EXPECT_EQ (lfoCyclesHint (4.0, 2.0), "About 2.0 cycles after the SPEED curve. Type a number or e.g. 5hz.");
    const double effective = integrateSpeedCurve (4.0, 0, flatAt (0.5)).effectiveCycles;
    EXPECT_EQ (lfoCyclesHint (4.0, effective), "About 2.0 cycles after the SPEED curve. Type a number or e.g. 5hz.");
}

TEST (LfoGeneratorSettings, TypedCycles)
{
    struct Case
    {
        const char* text;
        double t0, t1, beats, bpm;
        std::optional<double> cycles;
    };
    // A rate is multiplied by the span in seconds: 5 Hz over 2 s is 10 cycles, over half the note
    // 5. With tempo 0 counted as 1 bpm, 2 beats last 120 s and give 600. The limits apply to the
    // resulting cycles, so 0.01 Hz, which is 0.02 cycles, is refused; 1000 is still accepted.
    const Case cases[] = {
        { "5hz", 0, 1, 4, 120, 10.0 },          // 2 seconds of span
        { "  5 Hz  ", 0, 1, 4, 120, 10.0 },
        { "5HZ", 0, 0.5, 4, 120, 5.0 },
        { "2.5", 0, 1, 4, 120, 2.5 },
        { "0.05", 0, 1, 4, 120, std::nullopt },
        { "2000", 0, 1, 4, 120, std::nullopt },
        { "abc", 0, 1, 4, 120, std::nullopt },
        { "0.01hz", 0, 1, 4, 120, std::nullopt },
        { "1000", 0, 1, 4, 120, 1000.0 },
        { "5hz", 0, 0.5, 4, 0, 600.0 },           // tempo below 1 counts as 1
        { "0x10", 0, 1, 4, 120, std::nullopt }, // only decimals: 0
        { "inf", 0, 1, 4, 120, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto got = readTypedCycles (c.text, c.t0, c.t1, c.beats, c.bpm);
        // Stops the test when only one side has a value, so both can be dereferenced below.
        ASSERT_EQ (got.has_value(), c.cycles.has_value());
        if (got)
        {
            EXPECT_NEAR (*got, *c.cycles, 1e-9);
        }
    }
}

TEST (LfoGeneratorSettings, TypedDepth)
{
    EXPECT_EQ (readTypedDepth ("12"), 12.0);
    // Text without a number reads as 0, which is a valid depth; only numbers outside the range,
    // such as -1 and 60, are refused.
    EXPECT_EQ (readTypedDepth ("abc"), 0.0);
    EXPECT_EQ (readTypedDepth ("48"), 48.0);
    EXPECT_EQ (readTypedDepth ("60"), std::nullopt);
    EXPECT_EQ (readTypedDepth ("-1"), std::nullopt);
    EXPECT_EQ (readTypedDepth ("7.5st"), 7.5);
}

TEST (LfoGeneratorSettings, ShapeRowsForDepth)
{
    // The depth is first rounded to whole semitones, at least 1: 2.4 counts as 2 and 2.5 as 3. Up
    // to 4 semitones the rows are doubled, from 5 to 16 there is one per semitone, up to 32 one
    // per two, and above that one per four, with fractions dropped: 17 / 2 gives 8 and 33 / 4
    // gives 8.
    const std::pair<double, int> cases[] = { { 0.0, 2 },  { 1.4, 2 },  { 2.4, 4 },  { 2.5, 6 },  { 4.0, 8 },
                                             { 5.0, 5 },  { 12.0, 12 }, { 16.0, 16 }, { 17.0, 8 }, { 20.0, 10 },
                                             { 32.0, 16 }, { 33.0, 8 },  { 48.0, 12 } };
    for (const auto& [depth, rows] : cases)
        EXPECT_EQ (lfoShapeRowsForDepth (depth), rows) << depth;
    EXPECT_EQ (lfoDepthSemitones (0.0), 1);
    EXPECT_EQ (lfoDepthSemitones (2.5), 3);
}

TEST (LfoGeneratorSettings, GridSteps)
{
    struct Case
    {
        int n, direction, result;
    };
    // A count between two steps first counts as a neighbouring step and then moves: 5 acts as 4,
    // so up gives 6 and down gives 3. At the ends the count stays put, and 100 comes back as 32.
    const Case cases[] = { { 4, 1, 6 },  { 4, -1, 3 },  { 5, 1, 6 },   { 5, -1, 3 },  { 32, 1, 32 }, { 2, -1, 2 },
                           { 2, 1, 3 },  { 1, -1, 2 },  { 100, 1, 32 }, { 20, 1, 24 }, { 7, -1, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (stepGridCount (c.n, c.direction), c.result) << c.n << " " << c.direction;
}

TEST (LfoGeneratorSettings, BuiltInShapesStartAndEndTheirPeriod)
{
    for (int i = 0; i < kLfoShapeCount; ++i)
    {
        const auto s = lfoButtonShape (i);
        // Must hold before front and back are read, which is undefined on an empty list, and
        // before the third point is indexed below.
        ASSERT_GE (s.size(), 3u) << i;
        EXPECT_EQ (s.front().t, 0.0) << i;
        EXPECT_EQ (s.back().t, 1.0) << i;
    }
    EXPECT_EQ (lfoButtonShape (3)[2].v, -1.0);  // square
    for (int k = 0; k < kLfoEnvelopeCount; ++k)
        for (const auto& p : lfoButtonEnvelope (k))
        {
            EXPECT_GE (p.v, 0.0);
            EXPECT_LE (p.v, 1.0);
        }
}

} // namespace
} // namespace tq
