// Level envelopes (dB per 2.9 ms block, as the classic extractor reads the input) of a blown tone
// let go while it still swells and blown again at once, beside the shapes of one sounding note
// that must not read as a tone blown again: a tremolo, a held vowel's notch between phonemes, a
// decaying tone, a tone let go for good, a swell and a held tone with a shallow dip; a low
// tone with one-block notches tongued again; and an even tone re-tongued in a V, read so only in
// a sound that dips between its own notes; a horn tongued again, read before its attack's own dip;
// a steady tone played again at another level, beside held tones that change their level.

#include "analysis/ClassicInputLevels.h"
#include "analysis/ClassicRestrike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tq
{
namespace
{

constexpr double kBlock = 128.0 / 44100.0;

// Piecewise linear levels through (seconds, dB) knots over `seconds`, plus a sine swing of
// `swingDb` at `swingHz` (a tremolo).
std::vector<double> envelope (const std::vector<std::pair<double, double>>& knots, double seconds, double swingDb = 0.0,
                              double swingHz = 0.0)
{
    std::vector<double> out;
    for (int j = 0; j * kBlock < seconds; ++j)
    {
        const double t = j * kBlock;
        double db = knots.back().second;
        for (size_t k = 1; k < knots.size(); ++k)
            if (t < knots[k].first)
            {
                const double f = (t - knots[k - 1].first) / (knots[k].first - knots[k - 1].first);
                db = knots[k - 1].second + std::clamp (f, 0.0, 1.0) * (knots[k].second - knots[k - 1].second);
                break;
            }
        out.push_back (db + 0.5 * swingDb * std::sin (2.0 * M_PI * swingHz * t));
    }
    return out;
}

struct Shape
{
    std::string name;
    std::vector<double> db;
    double trough;  // seconds of the trough read as a tone blown again, or < 0 for none
};

TEST (ClassicRestrike, ATonePlayedAgainWhileItSwellsIsReadAndOneSoundingNoteIsNot)
{
    const std::vector<Shape> shapes {
        // let go 250 ms into its swell, 10 dB down in 50 ms, and swelling again from the trough
        { "swelling, let go and blown again", envelope ({ { 0.0, -60 }, { 0.05, -45 }, { 0.3, -35 }, { 0.35, -45 }, { 0.37, -45 }, { 0.47, -40 }, { 0.7, -35 }, { 1.0, -35 } }, 1.0), 0.36 },
        // held, let go 12 dB down and swelling back over half a second
        { "held, let go and swelling back", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -36 }, { 0.55, -48 }, { 0.57, -47 }, { 0.67, -41 }, { 1.05, -36 }, { 1.3, -36 } }, 1.3), 0.56 },
        // the same tone let go 6 dB down for 40 ms
        { "held, let go 6 dB and blown again", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.53, -41 }, { 0.56, -41 }, { 0.6, -36 }, { 0.9, -36 } }, 0.9), 0.545 },
        // a reed let go 18 dB down for 30 ms and sounding again at once
        { "held, let go 18 dB for 30 ms", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.503, -52 }, { 0.52, -53 }, { 0.54, -35 }, { 0.9, -35 } }, 0.9), 0.515 },
        { "held with a 4 dB dip", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.52, -39 }, { 0.56, -39 }, { 0.6, -35 }, { 0.9, -35 } }, 0.9), -1.0 },
        { "a 5 Hz tremolo 10 dB deep", envelope ({ { 0.0, -60 }, { 0.05, -38 }, { 1.5, -38 } }, 1.5, 10.0, 5.0), -1.0 },
        { "a 6 Hz tremolo 9 dB deep from its note's start", envelope ({ { 0.0, -60 }, { 0.005, -38 }, { 1.5, -38 } }, 1.5, 9.0, 6.0), -1.0 },
        { "a 6 Hz tremolo 9 dB deep, a trough first", envelope ({ { 0.0, -60 }, { 0.005, -38 }, { 1.5, -38 } }, 1.5, -9.0, 6.0), -1.0 },
        { "a 4 Hz tremolo 12 dB deep", envelope ({ { 0.0, -60 }, { 0.05, -38 }, { 1.5, -38 } }, 1.5, 12.0, 4.0), -1.0 },
        { "a 7 Hz tremolo 8 dB deep", envelope ({ { 0.0, -60 }, { 0.05, -38 }, { 1.5, -38 } }, 1.5, 8.0, 7.0), -1.0 },
        { "a held vowel's 16 dB notch of 20 ms", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.51, -51 }, { 0.52, -35 }, { 0.9, -35 } }, 0.9), -1.0 },
        { "a held vowel's 10 dB notch of 30 ms", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.515, -45 }, { 0.53, -35 }, { 0.9, -35 } }, 0.9), -1.0 },
        { "a struck tone decaying", envelope ({ { 0.0, -60 }, { 0.01, -25 }, { 0.2, -35 }, { 1.5, -50 } }, 1.5), -1.0 },
        { "a tone let go for good", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.55, -45 }, { 0.6, -47 }, { 1.2, -60 } }, 1.2), -1.0 },
        { "a slow swell", envelope ({ { 0.0, -60 }, { 0.05, -50 }, { 1.0, -30 }, { 1.3, -30 } }, 1.3), -1.0 },
    };
    for (const auto& s : shapes)
    {
        SCOPED_TRACE (s.name);
        const auto returns = reblownReturns (s.db, kBlock);
        if (s.trough < 0.0)
        {
            EXPECT_TRUE (returns.empty()) << "read at " << (returns.empty() ? 0.0 : returns.front().first * kBlock) << " s";
            continue;
        }
        ASSERT_EQ (returns.size(), 1u);
        EXPECT_NEAR (returns.front().first * kBlock, s.trough, 0.02);
        EXPECT_GT (returns.front().second, returns.front().first);
        // read from the rise, as the extractor asks: a dip, the new note starting in its bottom
        const int rise = returns.front().first, at = returns.front().second;
        int start = -1;
        const RestrikeLevels levels { s.db, kBlock, 0, rise, at };
        EXPECT_EQ (classicStruckAgain (levels, false, at, &start), RestrikeLevels::Struck::byDip);
        EXPECT_NEAR (start * kBlock, s.trough, 0.03);
    }
}

// A horn's held note swings on its own: 11 dB down and back 250 ms into it, 4 dB at 480 ms, then
// 7.5 dB down over 70 ms and back over 40 ms, a shape `reblownTrough` reads as a tone let go and
// blown again. A tone that dipped as deep since its attack is no tone blown again; the same last
// dip in a tone without the first swing is.
TEST (ClassicRestrike, ADipNoDeeperThanTheTonesOwnSwingIsNoToneBlownAgain)
{
    const auto shaped = [] (double swing) {
        return envelope ({ { 0.0, -60 }, { 0.05, -30 }, { 0.2, -30 }, { 0.25, -30 - swing }, { 0.3, -30 }, { 0.46, -30 }, { 0.48, -34.6 },
                           { 0.5, -30 }, { 0.56, -30 }, { 0.63, -37.5 }, { 0.64, -37.5 }, { 0.68, -30.5 }, { 1.0, -30.5 } },
                         1.0);
    };
    for (const double swing : { 0.0, 11.0 })
    {
        SCOPED_TRACE (swing);
        const auto db = shaped (swing);
        const int rise = static_cast<int> (0.645 / kBlock);
        const RestrikeLevels levels { db, kBlock, static_cast<int> (0.05 / kBlock), rise, rise + 2 };
        EXPECT_GE (reblownTrough (levels), 0);
        EXPECT_EQ (classicStruckAgain (levels, false, rise, nullptr),
                   swing > 0.0 ? RestrikeLevels::Struck::no : RestrikeLevels::Struck::byDip);
    }
}

// A low brass tone tongued again on its key: its level holds but for a one-block notch every
// 40 ms, falls 9.5 dB in 9 ms as it is let go and comes back over 28 ms as the next note speaks,
// a little over its level. The notches are no unevenness of the tone and no dip of their own.
TEST (ClassicRestrike, ALowToneLetGoFastAndSpeakingSlowlyIsReadAgainstItsOwnNotches)
{
    auto db = envelope ({ { 0.0, -60 }, { 0.05, -39 }, { 0.5, -39 }, { 0.509, -48.5 }, { 0.512, -48.5 }, { 0.54, -36 }, { 0.6, -37.5 },
                          { 0.7, -39 }, { 1.0, -39 } },
                        1.0);
    for (size_t j = 20; j < db.size(); j += 14)
        if (std::abs (j * kBlock - 0.51) > 0.03)
            db[j] = -48.0;
    const auto returns = dipReturns (db, kBlock);
    ASSERT_EQ (returns.size(), 1u);
    EXPECT_NEAR (returns.front().first * kBlock, 0.51, 0.01);
    const int rise = returns.front().first;
    const RestrikeLevels levels { db, kBlock, 0, rise, rise };
    EXPECT_EQ (levels.heldDipTrough(), rise);
    EXPECT_EQ (levels.struckAgain (false), RestrikeLevels::Struck::byDip);
}


// A pan pipe re-tongued: its level holds within a fraction of a dB, falls 13 dB over 26 ms as it
// is let go and climbs back over 36 ms as the next note speaks, a V no fixed rule tells from a held
// tone's notch. It is read as the key blown again in a sound whose other notes dip between them
// the way the fixed rules read (`InputLevels::dipsBetweenNotes`), and only there; a vowel's short
// notch and a V in a tone that swings on its own are not.
TEST (ClassicRestrike, AnEvenToneReTonguedInAVIsReadInASoundThatDipsBetweenItsNotes)
{
    const auto v = [] (double at) {
        return std::vector<std::pair<double, double>> { { at - 0.026, -36.7 }, { at, -49.5 }, { at + 0.036, -36.7 } };
    };
    auto knots = std::vector<std::pair<double, double>> { { 0.0, -60 }, { 0.05, -36.7 } };
    for (const auto& k : v (0.6))
        knots.push_back (k);
    knots.push_back ({ 1.0, -36.7 });
    const auto db = envelope (knots, 1.0);
    const auto returns = evenToneDipReturns (db, kBlock);
    ASSERT_EQ (returns.size(), 1u);
    EXPECT_NEAR (returns.front().first * kBlock, 0.6, 0.01);
    const int rise = returns.front().first;
    const RestrikeLevels levels { db, kBlock, 0, rise, rise };
    EXPECT_EQ (levels.struckAgain (false), RestrikeLevels::Struck::no);
    EXPECT_EQ (classicStruckAgain (levels, false, rise, nullptr, false), RestrikeLevels::Struck::no);
    int start = -1;
    EXPECT_EQ (classicStruckAgain (levels, false, rise, &start, true), RestrikeLevels::Struck::byDip);
    EXPECT_NEAR (start * kBlock, 0.6, 0.01);

    const std::vector<Shape> notEven {
        { "a held vowel's 16 dB notch of 20 ms", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.51, -51 }, { 0.52, -35 }, { 0.9, -35 } }, 0.9), -1.0 },
        { "a held vowel's 10 dB notch of 20 ms", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.51, -45 }, { 0.52, -35 }, { 0.9, -35 } }, 0.9), -1.0 },
        { "the V in a 6 Hz tremolo 4 dB deep", envelope (knots, 1.0, 4.0, 6.0), -1.0 },
        { "a tone let go for good", envelope ({ { 0.0, -60 }, { 0.05, -35 }, { 0.5, -35 }, { 0.55, -48 }, { 1.0, -60 } }, 1.0), -1.0 },
    };
    for (const auto& s : notEven)
    {
        SCOPED_TRACE (s.name);
        const auto read = evenToneDipReturns (s.db, kBlock);
        EXPECT_TRUE (read.empty()) << "read at " << (read.empty() ? 0.0 : read.front().first * kBlock) << " s";
    }

    // the input of a 440 Hz tone shaped so: with two notes before it let go 6 dB for 40 ms and
    // blown again, and alone
    const auto input = [] (const std::vector<std::pair<double, double>>& gain, double seconds) {
        std::vector<float> x;
        const auto levels = envelope (gain, seconds);
        for (int i = 0; i < static_cast<int> (seconds * 44100.0); ++i)
        {
            const auto j = std::min (static_cast<size_t> (i / 128), levels.size() - 1);
            x.push_back (static_cast<float> (std::pow (10.0, (levels[j] + 30.0) / 20.0) * std::sin (2.0 * M_PI * 440.0 * i / 44100.0)));
        }
        return x;
    };
    const auto inputLevels = [] (const std::vector<float>& x) {
        ClassicExtractRequest q;
        q.input = x.data();
        q.inputCount = static_cast<std::int64_t> (x.size());
        q.inputRate = 44100.0;
        return InputLevels::of (q);
    };
    auto three = std::vector<std::pair<double, double>> { { 0.0, -60 }, { 0.05, -36.7 } };
    for (const double at : { 0.5, 1.0 })
        for (const auto& k : std::vector<std::pair<double, double>> { { at, -36.7 }, { at + 0.03, -42.7 }, { at + 0.07, -42.7 }, { at + 0.11, -37.7 }, { at + 0.3, -36.7 } })
            three.push_back (k);
    for (const auto& k : v (1.6))
        three.push_back (k);
    three.push_back ({ 2.0, -36.7 });
    const auto near = [] (const InputLevels& in, double t) {
        return std::any_of (in.onsets.begin(), in.onsets.end(), [&] (const InputLevels::Onset& o) { return std::abs (o.rise * in.seconds - t) < 0.02; });
    };
    const auto withOthers = input (three, 2.0);
    const auto dipping = inputLevels (withOthers);
    EXPECT_TRUE (dipping.dipsBetweenNotes (0));
    EXPECT_TRUE (near (dipping, 1.6));
    const auto alone = inputLevels (input (knots, 1.0));
    EXPECT_FALSE (alone.dipsBetweenNotes (0));
}

// A horn tongued again on its key: each attack peaks and at once falls 11 dB into a dip of its
// own before it holds, so where it was tongued lies in a shallow dip before the attack's peak. In
// a sound whose attacks out of silence dip so (`InputLevels::dipsInsideAttacks`) the note starts
// at the tonguing, not in its attack's dip; a held tone's slow swing is no tonguing.
TEST (ClassicRestrike, AHornTonguedAgainStartsWhereItWasTonguedNotInItsAttacksOwnDip)
{
    const auto attack = [] (double at) {
        return std::vector<std::pair<double, double>> { { at + 0.025, -30 }, { at + 0.035, -41 }, { at + 0.065, -41 }, { at + 0.12, -31 } };
    };
    auto knots = std::vector<std::pair<double, double>> { { 0.0, -90 }, { 0.05, -90 }, { 0.055, -45 } };
    for (const auto& k : attack (0.055))
        knots.push_back (k);
    knots.push_back ({ 0.5, -31 });
    knots.push_back ({ 0.51, -35 });
    for (const auto& k : attack (0.51))
        knots.push_back (k);
    knots.push_back ({ 1.0, -31 });
    const auto db = envelope (knots, 1.0);
    const int rise = static_cast<int> (0.58 / kBlock);
    const RestrikeLevels levels { db, kBlock, static_cast<int> (0.2 / kBlock), rise, rise + 2 };
    EXPECT_NEAR (reattackDip (levels) * kBlock, 0.51, 0.006);
    int start = -1;
    EXPECT_EQ (classicStruckAgain (levels, false, rise, &start, false, true), RestrikeLevels::Struck::byDip);
    EXPECT_NEAR (start * kBlock, 0.51, 0.006);
    int plain = -1;
    if (classicStruckAgain (levels, false, rise, &plain, false, false) != RestrikeLevels::Struck::no)
    {
        EXPECT_GT (plain * kBlock, 0.54);
    }

    // the first attack dips inside itself; a plain one does not
    const int onset = static_cast<int> (0.052 / kBlock);
    EXPECT_TRUE (attackDipsInside ({ db, kBlock, onset - 1, onset, onset + 2 }));
    const auto plainAttack = envelope ({ { 0.0, -90 }, { 0.05, -90 }, { 0.055, -45 }, { 0.08, -31 }, { 1.0, -31 } }, 1.0);
    EXPECT_FALSE (attackDipsInside ({ plainAttack, kBlock, onset - 1, onset, onset + 2 }));

    // a held tone's slow swing, with or without a bump before it
    for (const double bump : { 0.0, 2.5 })
    {
        SCOPED_TRACE (bump);
        const auto swing = envelope ({ { 0.0, -90 }, { 0.05, -90 }, { 0.055, -45 }, { 0.08, -31 }, { 0.49, -31 }, { 0.5, -31 + bump },
                                       { 0.51, -31 }, { 0.54, -41 }, { 0.57, -41 }, { 0.62, -31 }, { 1.0, -31 } },
                                     1.0);
        EXPECT_LT (reattackDip ({ swing, kBlock, static_cast<int> (0.2 / kBlock), rise, rise + 2 }), 0);
    }
}

// An organ key played again at another velocity: the steady tone falls to its release in 15 ms
// and the next one builds in 20 to 30 ms to a level of its own, louder or softer. The shapes of
// one held note that changes its level must not read so: a step with no dip, a dip that comes
// back to where the tone held, a fade into a lower level, a tremolo, a slow swell.
TEST (ClassicRestrike, ASteadyTonePlayedAgainAtAnotherLevelIsReadAndALevelChangeIsNot)
{
    const std::vector<Shape> shapes {
        { "played again 7 dB louder out of a 3 dB dip", envelope ({ { 0.0, -60 }, { 0.05, -27 }, { 0.5, -27 }, { 0.515, -30.5 }, { 0.525, -30.5 }, { 0.555, -20 }, { 1.0, -20 } }, 1.0), 0.52 },
        { "played again 7 dB softer out of a 10 dB dip", envelope ({ { 0.0, -60 }, { 0.05, -14 }, { 0.5, -14 }, { 0.52, -24.5 }, { 0.53, -24.5 }, { 0.55, -21 }, { 1.0, -21.5 } }, 1.0), 0.525 },
        { "a step up with no dip", envelope ({ { 0.0, -60 }, { 0.05, -27 }, { 0.5, -27 }, { 0.53, -20 }, { 1.0, -20 } }, 1.0), -1.0 },
        { "a 4 dB dip back to its level", envelope ({ { 0.0, -60 }, { 0.05, -27 }, { 0.5, -27 }, { 0.515, -31 }, { 0.525, -31 }, { 0.55, -27 }, { 1.0, -27 } }, 1.0), -1.0 },
        { "a fade into a level 8 dB lower", envelope ({ { 0.0, -60 }, { 0.05, -27 }, { 0.5, -27 }, { 0.6, -35 }, { 1.0, -35 } }, 1.0), -1.0 },
        { "a 6 Hz tremolo 4 dB deep", envelope ({ { 0.0, -60 }, { 0.05, -30 }, { 1.0, -30 } }, 1.0, 4.0, 6.0), -1.0 },
        { "a slow swell", envelope ({ { 0.0, -60 }, { 0.05, -40 }, { 1.0, -25 } }, 1.0), -1.0 },
    };
    for (const auto& s : shapes)
    {
        SCOPED_TRACE (s.name);
        // asked at every block from 0.3 s as a rise whose steepest step follows it
        int found = -1;
        for (int rise = static_cast<int> (0.3 / kBlock); rise + 3 < static_cast<int> (s.db.size()) && found < 0; ++rise)
            found = otherLevelTrough ({ s.db, kBlock, static_cast<int> (0.05 / kBlock), rise, rise + 3 });
        if (s.trough < 0.0)
            EXPECT_LT (found, 0) << "read at " << found * kBlock << " s";
        else
            EXPECT_NEAR (found * kBlock, s.trough, 0.015);
    }
}

} // namespace
} // namespace tq
