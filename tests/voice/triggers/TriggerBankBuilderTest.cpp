// The classifier bank built from pads, read back the way the engine reads it.

#include "voice/triggers/TriggerBankBuilder.h"

#include "voice/triggers/TriggerModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

// Checks the classifier bank built from taught pads. Tests make pads with a known pattern of
// takes, send them through publishAndRead and compare the entries with numbers worked out by hand.
// Publishing and reading both go through the shared bank and its sequence count, so the checks see
// what a reader gets and not the builder's working values. The number of takes decides what is
// derived: one leaves the defaults, two give level and brightness ranges, and three give a weight
// for each dimension.
TriggerBank::Pads publishAndRead (const std::vector<PercussiveTrigger>& pads, double frameMs = 5.8, bool active = true,
                                  bool* live = nullptr)
{
    TriggerBank bank;
    publishTriggerBank (bank, pads, frameMs, active);
    TriggerBank::Pads out;
    // EXPECT and not ASSERT, since a failed ASSERT returns without a value and this function has
    // to return pads.
    EXPECT_TRUE (bank.pads.tryRead (out));
    // An odd count is how a sequence lock marks a write in progress, so it must be even again once
    // publishing is done.
    EXPECT_EQ (bank.pads.seq.load() % 2, 0);
    if (live != nullptr)
        *live = bank.triggersLive.load();
    return out;
}

// A pad with takes whose rows are `base` plus `spread` x (take index) in dimension 0.
PercussiveTrigger taught (int takes, float spread, float base = 0.3f, int type = PercussiveTrigger::autoKind)
{
    PercussiveTrigger t;
    t.type = type;
    t.takeCount = takes;
    t.tmplN = takes;
    for (int i = 0; i < takes; ++i)
    {
        const auto k = static_cast<size_t> (i);
        t.bank[k].fill (base);
        t.bank[k][0] = base + spread * static_cast<float> (i);
        // Odd takes move by half the spread: with spread 0.2, takes 0 to 2 read 0.3, 0.4 and 0.3.
        t.bank[k][5] = base + 0.5f * spread * static_cast<float> (i % 2);
        t.takeDb[k] = -10.0f - 2.0f * static_cast<float> (i);
        // This gap of 4 dB between the two levels is what comes out as riseDb.
        t.takeDbE[k] = t.takeDb[k] - 4.0f;
        t.takeBr[k] = 0.4f + 0.01f * static_cast<float> (i);
    }
    for (size_t k = 0; k < 16; ++k)
        t.tmpl[k] = base;
    return t;
}

TEST (TriggerBankBuilder, FewTakesKeepDefaults)
{
    const auto one = taught (1, 0.0f);
    const auto two = taught (2, 0.1f);
    const auto bank = publishAndRead ({ one, two });
    ASSERT_EQ (bank.padCount, 2);

    const auto& a = bank.entries[0];
    EXPECT_EQ (a.templateCount, 1);
    // A single take has no range to measure, so the level, rise, brightness and tilt limits stay
    // at their defaults.
    EXPECT_EQ (a.quietestDb, -30.0f);
    EXPECT_EQ (a.loudestDb, -6.0f);
    EXPECT_EQ (a.riseDb, 6.0f);
    EXPECT_EQ (a.brightLo, 0.0f);
    EXPECT_EQ (a.brightHi, 1.0f);
    EXPECT_EQ (a.tiltLo, -2.0f);
    EXPECT_EQ (a.matchThreshold, 0.7f);
    EXPECT_TRUE (a.hasProfile);
    // Dimension 32 comes after the 32 features and holds the take's brightness at a quarter of its
    // value.
    EXPECT_FLOAT_EQ (a.templates[0][32], 0.4f * 0.25f);
    EXPECT_FLOAT_EQ (a.meanProfile[3], 0.3f);

    const auto& b = bank.entries[1];
    // Two takes are enough for ranges: levels -10 and -12 become the loudest and quietest, and
    // brightness 0.40 and 0.41 the two brightness limits.
    EXPECT_EQ (b.quietestDb, -12.0f);
    EXPECT_EQ (b.loudestDb, -10.0f);
    EXPECT_FLOAT_EQ (b.riseDb, 4.0f);
    EXPECT_FLOAT_EQ (b.brightLo, 0.4f);
    EXPECT_FLOAT_EQ (b.brightHi, 0.41f);
    // Take 0 has the same value in all features, so its tilt is 0 and sets the lower limit.
    EXPECT_FLOAT_EQ (b.tiltLo, 0.0f);
    EXPECT_NEAR (b.tiltHi, 0.025f, 1e-6f);
    // Two takes are too few for a threshold or weights of their own, so both stay at the defaults.
    EXPECT_EQ (b.matchThreshold, 0.7f);
    for (const float w : b.weights)
        EXPECT_EQ (w, 1.0f);
    EXPECT_EQ (b.templates[2][0], 0.0f) << "templates past the count stay zero";
}

TEST (TriggerBankBuilder, RiseIsClampedToZeroToEighteen)
{
    // The rise is takeDb minus takeDbE. An offset of 3 gives -3, raised to 0; -30 gives 30, cut to
    // 18; -7 passes as 7.
    for (const auto& [dbE, expected] : { std::pair { 3.0f, 0.0f }, std::pair { -30.0f, 18.0f }, std::pair { -7.0f, 7.0f } })
    {
        auto t = taught (2, 0.1f);
        for (int i = 0; i < 2; ++i)
            t.takeDbE[static_cast<size_t> (i)] = t.takeDb[static_cast<size_t> (i)] + dbE;
        EXPECT_FLOAT_EQ (publishAndRead ({ t }).entries[0].riseDb, expected) << dbE;
    }
}

TEST (TriggerBankBuilder, OnePadWithThreeTemplatesWeighsByItsOwnVariance)
{
    // Only the middle pad has three templates, so there is no second pad to compare it with and
    // its weights come from its own variance.
    const auto bank = publishAndRead ({ taught (1, 0.0f), taught (3, 0.2f), taught (2, 0.1f) });
    const auto& e = bank.entries[1];
    // Dimension 0 holds 0.3, 0.5, 0.7: variance 0.02667; dimension 5 holds 0.3, 0.4, 0.3.
    const double v0 = 0.08 / 3.0, v5 = (2 * 0.0333333 * 0.0333333 + 0.0666667 * 0.0666667) / 3.0;
    double sum = v0 + v5;
    // Brightness 0.40, 0.41 and 0.42 at a quarter scale, as dimension 32 stores it.
    const double br[3] = { 0.1, 0.1025, 0.105 };
    const double brMean = (br[0] + br[1] + br[2]) / 3.0;
    double brVar = 0.0;
    for (double x : br)
        brVar += (x - brMean) * (x - brMean);
    brVar /= 3.0;
    sum += brVar;
    // A tenth of the mean variance over the 33 dimensions, plus a small constant, keeps 1 /
    // variance finite where the takes agree. Here it is about 0.0000886, so dimension 1 weighs
    // about 11290 and dimension 0 only about 37.
    const double reg = sum / 33.0 * 0.1 + 0.000001;
    EXPECT_NEAR (e.weights[0], 1.0 / (v0 + reg), 1e-2 / (v0 + reg));
    EXPECT_NEAR (e.weights[1], 1.0 / reg, 1e-3 / reg);
    EXPECT_NEAR (e.weights[5], 1.0 / (v5 + reg), 1e-2 / (v5 + reg));
    for (const float w : bank.entries[0].weights)
        EXPECT_EQ (w, 1.0f);
}

TEST (TriggerBankBuilder, WeightsAcrossPadsFavourDimensionsThatSeparateThem)
{
    // Two pads, each with agreeing takes, apart in dimension 1 only.
    auto a = taught (3, 0.02f, 0.3f);
    auto b = taught (3, 0.02f, 0.3f);
    // All rows get the same value, so the pads differ in dimension 1 while its variance within
    // each pad stays zero.
    for (auto& row : b.bank)
        row[1] = 0.9f;
    const auto bank = publishAndRead ({ a, b });
    const auto& e = bank.entries[0];
    // The separating dimension is weighed by the clamped ratio 3.0; a dimension where both pads
    // agree and have no spread gets the floor 0.35.
    double reg = 0.0;
    {
        // Dimension 0 holds 0.30, 0.32 and 0.34. Both pads have the same spread, so this
        // calculation fits either one.
        double var0 = 0.0, m = 0.32;
        for (int i = 0; i < 3; ++i)
            var0 += std::pow (0.3 + 0.02 * i - m, 2.0);
        var0 /= 3.0;
        double var5 = 0.0, m5 = (0.3 + 0.31 + 0.3) / 3.0;
        for (int i = 0; i < 3; ++i)
            var5 += std::pow (0.3 + 0.01 * (i % 2) - m5, 2.0);
        var5 /= 3.0;
        double brVar = 0.0, mb = 0.1025;
        for (int i = 0; i < 3; ++i)
            brVar += std::pow (0.1 + 0.0025 * i - mb, 2.0);
        brVar /= 3.0;
        reg = (var0 + var5 + brVar) / 33.0 * 0.1 + 0.000001;
    }
    // Variance within the pad is zero in dimensions 1 and 2, so only reg is left under the ratio.
    EXPECT_NEAR (e.weights[1], 3.0 / reg, 1e-3 * 3.0 / reg);
    EXPECT_NEAR (e.weights[2], 0.35 / reg, 1e-3 * 0.35 / reg);
}

TEST (TriggerBankBuilder, ThresholdIsClamped)
{
    struct Case
    {
        float spread;
        int type;
        float expected;
    };
    // Nearly identical takes: nearest close to 1, less the kind's margin.
    const Case cases[] = {
        { 0.0005f, PercussiveTrigger::click, 0.91f },
        { 0.0f, PercussiveTrigger::click, 0.91f },
        { 0.0f, PercussiveTrigger::kick, 0.88f },
        { 0.15f, PercussiveTrigger::kick, 0.88f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (publishAndRead ({ taught (5, c.spread, 0.3f, c.type) }).entries[0].matchThreshold, c.expected, 1e-3)
            << c.spread << " " << c.type;

    // Very different takes: every take stands alone.
    PercussiveTrigger apart;
    // Take i fills features 8i to 8i + 7, so no two takes share a nonzero feature, and the four
    // blocks use up the 32 exactly.
    apart.takeCount = apart.tmplN = 4;
    for (int i = 0; i < 4; ++i)
    {
        apart.bank[static_cast<size_t> (i)].fill (0.0f);
        for (int k = 0; k < 8; ++k)
            apart.bank[static_cast<size_t> (i)][static_cast<size_t> (i * 8 + k)] = 1.0f;
        // Brightness is a template dimension too, so a shared nonzero value would make the takes
        // look alike.
        apart.takeBr[static_cast<size_t> (i)] = 0.0f;
    }
    // With nothing in common between the takes, the threshold ends on its lower limit.
    EXPECT_FLOAT_EQ (publishAndRead ({ apart }).entries[0].matchThreshold, 0.52f);
}

TEST (TriggerBankBuilder, GuardFrames)
{
    struct Case
    {
        float guardMs;
        double frameMs;
        int frames;
    };
    // 45 / 5.8 is 7.76, so 8; 2 / 5.8 would round to 0 and is raised to 1; 8.75 / 3.5 is exactly
    // 2.5 and goes up to 3. 30 ms at 0.2 ms gives 30, as if a frame lasted 1 ms, and the 94 shows
    // that 30 is not an upper limit.
    const Case cases[] = { { 45.0f, 5.8, 8 }, { 2.0f, 5.8, 1 }, { 30.0f, 0.2, 30 }, { 250.0f, 2.6667, 94 }, { 8.75f, 3.5, 3 } };
    for (const auto& c : cases)
    {
        PercussiveTrigger t;
        t.guardMs = c.guardMs;
        EXPECT_EQ (publishAndRead ({ t }, c.frameMs).entries[0].guardFrames, c.frames) << c.guardMs << " / " << c.frameMs;
    }
}

TEST (TriggerBankBuilder, PerKindValues)
{
    struct Case
    {
        int type;
        int minFrames;
        float veto, quietRange, brightTol, decay;
        bool silent;
    };
    // Kinds 9 and -1 are out of range and must read the same as kind 0. Kind 5 is the only silent
    // one.
    const Case cases[] = {
        { 0, 2, 0.8f, 20.0f, 0.08f, 0.0f, false }, { 1, 2, 0.9f, 24.0f, 0.2f, 0.0f, false },
        { 2, 2, 0.8f, 22.0f, 0.12f, 0.0f, false }, { 3, 1, 0.78f, 12.0f, 0.08f, 0.3f, false },
        { 4, 1, 0.8f, 14.0f, 0.08f, 0.0f, false }, { 5, 1, 2.0f, 60.0f, 1.0f, 0.0f, true },
        { 9, 2, 0.8f, 20.0f, 0.08f, 0.0f, false }, { -1, 2, 0.8f, 20.0f, 0.08f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        PercussiveTrigger t;
        t.type = c.type;
        t.note = 40;
        t.vel = false;
        t.cutSelf = true;
        const auto e = publishAndRead ({ t }).entries[0];
        EXPECT_EQ (e.minFrames, c.minFrames) << c.type;
        EXPECT_EQ (e.voicedVeto, c.veto) << c.type;
        EXPECT_EQ (e.quietRangeDb, c.quietRange) << c.type;
        EXPECT_EQ (e.brightTolerance, c.brightTol) << c.type;
        EXPECT_EQ (e.decayRatio, c.decay) << c.type;
        EXPECT_EQ (e.silent, c.silent) << c.type;
        EXPECT_EQ (e.note, 40);
        EXPECT_FALSE (e.velocityFromHit);
        EXPECT_TRUE (e.cutSelf);
        // The pad has no takes, so there is no mean profile to match against.
        EXPECT_FALSE (e.hasProfile);
    }
}

TEST (TriggerBankBuilder, LiveFlagAndPadCount)
{
    // Starts true, so the first check proves that publishing wrote the flag.
    bool live = true;
    EXPECT_EQ (publishAndRead ({}, 5.8, true, &live).padCount, 0);
    EXPECT_FALSE (live);
    publishAndRead ({ PercussiveTrigger() }, 5.8, true, &live);
    EXPECT_FALSE (live) << "active, nothing taught";
    // One taught pad is enough, even behind an empty one.
    publishAndRead ({ PercussiveTrigger(), taught (2, 0.1f) }, 5.8, true, &live);
    EXPECT_TRUE (live);
    publishAndRead ({ taught (2, 0.1f) }, 5.8, false, &live);
    EXPECT_FALSE (live);

    std::vector<PercussiveTrigger> nine (9, taught (1, 0.0f));
    // Index 7 is the last that fits; its note shows that the first eight pads are kept in order
    // and the ninth is dropped.
    nine[7].note = 50;
    const auto bank = publishAndRead (nine);
    EXPECT_EQ (bank.padCount, 8);
    EXPECT_EQ (bank.entries[7].note, 50);
}

} // namespace
} // namespace tq
