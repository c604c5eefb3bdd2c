/*
 * Pins down the default values and small rules of two plain settings records, GrooveSettings and
 * TakePolishParams. The groove tests cover when a groove has any effect, how its division becomes
 * steps per beat, and that a copy stands by itself. Each test builds its own record, so they share
 * no state and can run in any order.
 */
#include "app/GrooveSettings.h"
#include "voice/engine/TakePolishParams.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (GrooveSettings, Defaults)
{
    const GrooveSettings g;
    EXPECT_FALSE (g.enabled);
    EXPECT_EQ (g.division, 4);
    EXPECT_EQ (g.swing, 0.0f);
    EXPECT_EQ (g.amount, 1.0f);
    EXPECT_EQ (g.shape, 0.0f);
    EXPECT_EQ (g.accent, 0.0f);
    EXPECT_EQ (g.tailFollow, 1.0f);
    EXPECT_TRUE (g.offsets.empty());
    EXPECT_EQ (g.patternBeats, 4.0);
    EXPECT_EQ (g.templateBeats, 4.0);
}

// One row of the table below: the settings to apply and the answer isActive should give. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ActiveCase
{
    const char* name;
    bool enabled;
    float amount;
    float swing;
    float accent;
    bool withTemplate;
    bool active;
};

class GrooveActive : public ::testing::TestWithParam<ActiveCase>
{
};

TEST_P (GrooveActive, Cases)
{
    const auto& c = GetParam();
    GrooveSettings g;
    g.enabled = c.enabled;
    g.amount = c.amount;
    g.swing = c.swing;
    g.accent = c.accent;
    if (c.withTemplate)
        g.offsets = { 0.0f, 0.1f };
    EXPECT_EQ (g.isActive(), c.active);
}

// A groove is active when it is enabled, has a positive amount and has something to apply: swing,
// accent or a template. Swing counts in either direction, but 0.00005 is as good as none. The
// disabled and noAmount rows fill in all three, so only the switch or the amount can make them
// inactive.
INSTANTIATE_TEST_SUITE_P (
    Cases, GrooveActive,
    ::testing::Values (ActiveCase { "nothingToApply", true, 1.0f, 0.0f, 0.0f, false, false },
                       ActiveCase { "swing", true, 1.0f, 0.5f, 0.0f, false, true },
                       ActiveCase { "negativeSwing", true, 1.0f, -0.5f, 0.0f, false, true },
                       ActiveCase { "tinySwing", true, 1.0f, 0.00005f, 0.0f, false, false },
                       ActiveCase { "accent", true, 1.0f, 0.0f, 0.3f, false, true },
                       ActiveCase { "template", true, 1.0f, 0.0f, 0.0f, true, true },
                       ActiveCase { "disabled", false, 1.0f, 0.5f, 0.3f, true, false },
                       ActiveCase { "noAmount", true, 0.0f, 0.5f, 0.3f, true, false },
                       ActiveCase { "negativeAmount", true, -1.0f, 0.5f, 0.0f, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (GrooveSettings, DivisionBelowTwoIsOneStepPerBeat)
{
    GrooveSettings g;
    for (int d : { -3, 0, 1 })
    {
        g.division = d;
        EXPECT_EQ (g.getStepsPerBeat(), 1);
    }
    g.division = 3;
    EXPECT_EQ (g.getStepsPerBeat(), 3);
}

TEST (GrooveSettings, CopiesAreDeep)
{
    GrooveSettings a;
    a.enabled = true;
    a.division = 6;
    a.tailFollow = -0.5f;
    a.offsets = { 0.25f, -0.25f };
    a.patternBeats = 2.0;
    a.templateBeats = 8.0;

    // Made first and assigned afterwards, so the assignment operator is tested, not the copy
    // constructor.
    GrooveSettings b;
    b = a;
    // Changed after the copy: if the two records shared their offsets, b would now show 9 in place
    // of 0.25.
    a.offsets[0] = 9.0f;
    EXPECT_TRUE (b.enabled);
    EXPECT_EQ (b.division, 6);
    EXPECT_EQ (b.tailFollow, -0.5f);
    EXPECT_EQ (b.offsets, (std::vector<float> { 0.25f, -0.25f }));
    EXPECT_EQ (b.patternBeats, 2.0);
    EXPECT_EQ (b.templateBeats, 8.0);
}

TEST (TakePolishParams, Defaults)
{
    const TakePolishParams p;
    // The two lists are matched by position, so a field added to one needs its value at the same
    // place in the other. A failure prints only the index: 5, for example, is peakKeep. The
    // comparison is exact and in double, so a field kept as float would fail on a value like 0.35.
    const double values[] = { p.levelSnapCapture, p.levelStep, p.fitRmsTolerance, p.glideRmsPerSemitone,
                              p.flatChangeLimit, p.peakKeep, p.plateauTolerance, p.flatSideTolerance,
                              p.maxFitError, p.blipMaxLength, p.blipMinNeighbour, p.timeSnapMax };
    const double expected[] = { 0.35, 1.0, 0.2, 0.06, 0.3, 0.8, 0.02, 0.1, 0.28, 0.3, 0.03, 0.1 };
    for (size_t i = 0; i < std::size (values); ++i)
        EXPECT_EQ (values[i], expected[i]) << i;

    // A grid of 24 halves the step that 12 gives. Grids of 0 and 1 fall back to 1.0.
    EXPECT_EQ (TakePolishParams::levelStepForGrid (12), 1.0);
    EXPECT_EQ (TakePolishParams::levelStepForGrid (24), 0.5);
    EXPECT_EQ (TakePolishParams::levelStepForGrid (0), 1.0);
    EXPECT_EQ (TakePolishParams::levelStepForGrid (1), 1.0);
}

} // namespace
} // namespace tq
