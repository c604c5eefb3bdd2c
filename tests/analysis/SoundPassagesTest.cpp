// Where one sound gives way to another: passages split at a rest between stretches whose tones
// differ, a sound of one instrument stays one passage.

#include "analysis/SoundPassages.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace tq
{
namespace
{

// One block is 128 samples at 44.1 kHz, about 2.9 ms, so a stretch of 4 s becomes 1378 blocks.
constexpr double kBlock = 128.0 / 44100.0;

struct Stretch
{
    // A `db` of -100 or less stands for silence; `balance` is then ignored and the bright level is
    // set to -120.
    double seconds, db, balance;  // balance: the bright level over the level, dB
};

struct Envelope
{
    std::vector<double> db, bright;
};

// The block count is cut down to a whole number per stretch, so each boundary may come up to one
// block early. That drift of a few milliseconds stays well inside the 0.05 s the cuts are checked
// with. Time restarts at each stretch, so a note begins there too.
Envelope envelopeOf (const std::vector<Stretch>& stretches)
{
    Envelope e;
    for (const auto& s : stretches)
        for (int k = 0; k < static_cast<int> (s.seconds / kBlock); ++k)
        {
            // notes of 0.4 s that sink 8 dB as they sound
            const double into = std::fmod (k * kBlock, 0.4);
            const double level = s.db > -100.0 ? s.db - 20.0 * into : s.db;
            e.db.push_back (level);
            e.bright.push_back (s.db > -100.0 ? level + s.balance : -120.0);
        }
    return e;
}

struct Case
{
    const char* name;
    std::vector<Stretch> stretches;
    // A cut is expected in the middle of its rest: with 5 s of tone and a rest of 0.5 s it lies at
    // 5.25 s, and a second rest from 10.4 to 10.8 s gives 10.6.
    std::vector<double> cuts;  // seconds, where passages begin after the first
};

TEST (SoundPassages, SplitOnlyAtARestBetweenTonesThatDiffer)
{
    const std::vector<Case> cases {
        { "one tone with rests", { { 4, -20, -15 }, { 0.5, -120, 0 }, { 4, -26, -16 }, { 0.5, -120, 0 }, { 4, -20, -14 } }, {} },
        { "two tones after a rest", { { 5, -20, -15 }, { 0.5, -120, 0 }, { 5, -22, -25 } }, { 5.25 } },
        { "three in turn", { { 5, -20, -12 }, { 0.4, -120, 0 }, { 5, -20, -22 }, { 0.4, -120, 0 }, { 5, -30, -12 } }, { 5.2, 10.6 } },
        { "no rest between them", { { 5, -20, -15 }, { 0.1, -120, 0 }, { 5, -22, -25 } }, {} },
        { "a stretch too short to tell", { { 5, -20, -15 }, { 0.5, -120, 0 }, { 2, -22, -25 } }, {} },
        { "a rest only 25-33 dB under", { { 5, -20, -15 }, { 0.5, -45, -15 }, { 5, -22, -25 } }, {} },
        { "too short in all", { { 2, -20, -15 }, { 0.5, -120, 0 }, { 2, -22, -25 } }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto e = envelopeOf (c.stretches);
        const auto passages = soundPassages (e.db, e.bright, kBlock);
        // The loop below reads `passages[k + 1]`, so a wrong count has to end the test here.
        ASSERT_EQ (passages.size(), c.cuts.size() + 1);
        EXPECT_EQ (passages.front().from, 0);
        EXPECT_EQ (passages.back().to, static_cast<int> (e.db.size()));
        for (size_t k = 0; k < c.cuts.size(); ++k)
        {
            EXPECT_EQ (passages[k].to, passages[k + 1].from);
            EXPECT_NEAR (passages[k + 1].from * kBlock, c.cuts[k], 0.05);
        }
    }
}

TEST (SoundPassages, AScanThatReadsTwoPhrasesApartSplitsThemAtTheRest)
{
    const auto e = envelopeOf ({ { 4, -20, -15 }, { 0.5, -120, 0 }, { 4, -20, -15 } });
    EXPECT_EQ (soundPassages (e.db, e.bright, kBlock).size(), 1u);
    // Both phrases have the same tone, so levels alone leave one passage. The callback that
    // answers true for the pair is what splits them, at the middle of the rest (4 + 0.25 s).
    const auto passages = soundPassages (e.db, e.bright, kBlock, [] (const SoundPassage&, const SoundPassage&) { return true; });
    ASSERT_EQ (passages.size(), 2u);
    EXPECT_NEAR (passages[1].from * kBlock, 4.25, 0.05);
    EXPECT_EQ (passageAt (passages, 0), 0);
    // `from` belongs to the passage it opens, not to the one that ends there.
    EXPECT_EQ (passageAt (passages, passages[1].from), 1);
}

TEST (SoundPassages, NoLevelsOrNoBrightLevelsAreOnePassage)
{
    EXPECT_EQ (soundPassages ({}, {}, kBlock).size(), 1u);
    // These are the two tones that split at 5.25 s above, so a single passage here comes from the
    // missing bright levels or the zero block length.
    const auto e = envelopeOf ({ { 5, -20, -15 }, { 0.5, -120, 0 }, { 5, -22, -25 } });
    EXPECT_EQ (soundPassages (e.db, {}, kBlock).size(), 1u);
    EXPECT_EQ (soundPassages (e.db, e.bright, 0.0).size(), 1u);
}

} // namespace
} // namespace tq
