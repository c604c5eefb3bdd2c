// Teaching takes into a pad from synthetic features: kept, held back, variant and redone
// takes, a full bank, Reject pads and the summary once twelve takes are in.

#include "voice/triggers/TriggerTeaching.h"

#include "voice/triggers/TriggerModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

// Unit rows: A in the first 16 features, B in the last 16; mix(c) has cosine c to A.
TeachHit mix (double c, float bright = 0.35f, float peak = 0.25f)
{
    // Sixteen features of c / 4 and sixteen of s / 4 have squares that add up to c x c + s x s =
    // 1. The product with A, which is 1 / 4 in the first half, is 16 x c / 4 x 1 / 4 = c. So the
    // argument is the similarity a test wants to see.
    TeachHit h;
    const double s = std::sqrt (std::max (0.0, 1.0 - c * c));
    for (int k = 0; k < 32; ++k)
        h.features[static_cast<size_t> (k)] = static_cast<float> ((k < 16 ? c : s) / 4.0);
    h.bright = bright;
    h.peak = peak;
    // Half the peak puts the early level about 6 dB under it in every synthetic hit.
    h.earlyPeak = peak * 0.5f;
    return h;
}

// Plays the part of the panel around the teacher: it owns the pad and the redo index, and counts
// or records each callback so that tests can check which ones ran.
struct Rig
{
    TriggerTeacher teacher;
    PercussiveTrigger pad;
    int redo = -1;
    std::vector<std::pair<juce::String, juce::String>> tips;
    int rebuilds = 0, disarms = 0, refreshes = 0, captures = 0;
    std::vector<juce::String> log;
    TeachActions actions;

    Rig()
    {
        // The callbacks hold a pointer to this rig, so a rig must stay where it was built. A copy
        // would still report to the first one.
        actions.showTip = [this] (const juce::String& t, const juce::String& x) { tips.emplace_back (t, x); };
        actions.rebuildBank = [this] { ++rebuilds; };
        actions.disarm = [this] { ++disarms; };
        actions.refreshControls = [this] { ++refreshes; };
        // One loud sample at 5000 in an otherwise silent buffer gives trimming a known result: 480
        // before it, the sample itself and 2400 after it.
        actions.captureAudio = [this] (juce::AudioBuffer<float>& b) {
            ++captures;
            b.setSize (1, 24000);
            b.clear();
            b.setSample (0, 5000, 0.9f);
            return true;
        };
        actions.logTake = [this] (const juce::String& line) { log.push_back (line); };
    }

    void teach (const TeachHit& h) { teacher.teach (pad, h, redo, actions); }
    juce::String lastTitle() const { return tips.empty() ? juce::String() : tips.back().first; }
};

TEST (TriggerTeaching, FirstTwoTakesAreAlwaysKeptThenTheBarApplies)
{
    Rig r;
    r.teach (mix (1.0));
    // The cosine to the first take is 0, far below any bar, so only the rule for the first two
    // takes can keep it. The template then averages 0.25 and 0 to 0.125 in the first half.
    r.teach (mix (0.0));  // unlike the first, still kept
    EXPECT_EQ (r.pad.takeCount, 2);
    EXPECT_EQ (r.pad.tmplN, 2);
    EXPECT_TRUE (r.tips.empty());
    EXPECT_EQ (r.log.size(), 2u);
    EXPECT_TRUE (r.pad.takeHasAudio[0] && r.pad.takeHasAudio[1]);
    EXPECT_EQ (r.pad.takeAudio[0].getNumSamples(), 480 + 1 + 2400) << "captured audio is trimmed";
    EXPECT_FLOAT_EQ (r.pad.simLo, 1.0f) << "the second take matched below 0.35";

    // The running mean of the first 16 features over the added takes.
    EXPECT_NEAR (r.pad.tmpl[0], 0.125f, 1e-6f);
}

TEST (TriggerTeaching, BarDependsOnBrightness)
{
    struct Case
    {
        float bright;
        double similarity;
        bool kept;
    };
    // The bar falls in a straight line from 0.35 at brightness 0.35 to 0.18 at 0.65. For 0.50 the
    // factor is 0.15 / 0.30 = 0.5, so the bar is 0.35 - 0.5 x 0.17 = 0.265. Without the clamp,
    // brightness 0.90 would push the bar down to about 0.04.
    const Case cases[] = {
        { 0.35f, 0.36, true }, { 0.35f, 0.34, false }, // dark: 0.35
        { 0.50f, 0.27, true }, { 0.50f, 0.26, false }, // half bright: 0.265
        { 0.65f, 0.19, true }, { 0.65f, 0.17, false }, // bright: 0.18
        { 0.90f, 0.19, true },                         // brightness factor clamped at 1
    };
    for (const auto& c : cases)
    {
        Rig r;
        // Two identical takes use up the free places, so the third is the first to meet the bar,
        // and its cosine to everything taught so far is the table's similarity.
        r.teach (mix (1.0));
        r.teach (mix (1.0));
        r.teach (mix (c.similarity, c.bright));
        EXPECT_EQ (r.pad.takeCount, c.kept ? 3 : 2) << c.bright << " " << c.similarity;
        EXPECT_EQ (r.teacher.hasHeldBackTake, ! c.kept);
        // A kept take can still match below 0.35 when it is bright. At 0.36 simLo follows the
        // match down, at 0.27 it stays at 1.
        if (c.kept)
            EXPECT_NEAR (r.pad.simLo, c.similarity >= 0.35 ? c.similarity : 1.0, 1e-6) << "below 0.35 leaves simLo";
        else
            EXPECT_EQ (r.lastTitle(), "Take held back");
    }
}

TEST (TriggerTeaching, HeldBackTextNamesTheScoreAndTheBar)
{
    Rig r;
    r.teach (mix (1.0));
    r.teach (mix (1.0));
    r.teach (mix (0.2));
    ASSERT_EQ (r.tips.size(), 1u);
    EXPECT_EQ (r.tips[0].second,
               "Matched the earlier takes at 0.20, needed 0.35. If it IS a variant, do it again now - two in a row teaches it.");
    EXPECT_EQ (r.captures, 2) << "a held-back take captures no audio";
}

TEST (TriggerTeaching, TwoMatchingOddTakesTeachAVariant)
{
    Rig r;
    r.teach (mix (1.0));
    r.teach (mix (1.0));
    // Held back, not dropped: the teacher remembers this hit so that the next one can be compared
    // with it. The next has a cosine of 0.05 to the taught sound but about 0.999 to this one, and
    // so both enter the bank, this one in slot 2 and the new one in slot 3.
    r.teach (mix (0.0));
    r.teach (mix (0.05));  // matches the held-back take
    EXPECT_EQ (r.pad.takeCount, 4);
    EXPECT_FALSE (r.teacher.hasHeldBackTake);
    EXPECT_EQ (r.tips.back().first, "New variant learned");
    EXPECT_EQ (r.tips.back().second, "Two matching takes taught this pad a second sound.");
    EXPECT_FALSE (r.pad.takeHasAudio[2]) << "the held-back take has no audio";
    EXPECT_TRUE (r.pad.takeHasAudio[3]);
    EXPECT_NEAR (r.pad.bank[2][20], 0.25f, 1e-6f);
    EXPECT_EQ (r.pad.tmplN, 3) << "the held-back take is not averaged in";
    EXPECT_EQ (r.log.size(), 3u) << "nor logged";
}

TEST (TriggerTeaching, VariantNeedsRoomForTwoTakes)
{
    Rig r;
    // Eleven takes leave one free slot of twelve, while a variant stores two at once. The second
    // odd hit matches the held-back one and is still refused.
    for (int i = 0; i < 11; ++i)
        r.teach (mix (1.0));
    r.teach (mix (0.0));
    r.teach (mix (0.0));
    EXPECT_EQ (r.pad.takeCount, 11);
    EXPECT_TRUE (r.teacher.hasHeldBackTake);
    EXPECT_EQ (r.lastTitle(), "Take held back");
}

TEST (TriggerTeaching, RejectPadStoresEveryTake)
{
    Rig r;
    r.pad.type = PercussiveTrigger::reject;
    // The last three are at or below 0.3 to the first take, under the 0.35 that a dark hit needs
    // on other pads. A Reject pad collects unlike noises, so neither the bar nor the holding back
    // applies.
    for (const double c : { 1.0, 0.0, 0.3, -0.5 })
        r.teach (mix (c));
    EXPECT_EQ (r.pad.takeCount, 4);
    EXPECT_FALSE (r.teacher.hasHeldBackTake);
}

TEST (TriggerTeaching, RedoReplacesOneTakeOnly)
{
    Rig r;
    r.teach (mix (1.0));
    r.teach (mix (0.9));
    r.teach (mix (0.8));
    // Taken before the redo, because the template and simLo must come out unchanged: the replaced
    // take stays in the running mean, and only its own slot gets new data.
    const auto tmpl = r.pad.tmpl;
    const float simLo = r.pad.simLo;
    const int disarms = r.disarms;
    // The index counts from 0, so 2 is the take that the tip calls "Take 3". Teaching consumes it
    // and sets it back to -1 through the reference.
    r.redo = 2;
    r.teach (mix (0.5, 0.35f, 0.5f));
    EXPECT_EQ (r.redo, -1);
    EXPECT_EQ (r.pad.takeCount, 3);
    EXPECT_EQ (r.pad.tmplN, 3);
    EXPECT_EQ (r.pad.tmpl, tmpl);
    EXPECT_EQ (r.pad.simLo, simLo);
    EXPECT_NEAR (r.pad.bank[2][0], 0.125f, 1e-6f);
    EXPECT_NEAR (r.pad.takeDb[2], triggerDb (0.5f), 1e-5f);
    EXPECT_EQ (r.disarms, disarms + 1);
    EXPECT_EQ (r.tips.back().first, "Take 3 redone");
    EXPECT_EQ (r.tips.back().second, "Replaced just that take. The bank re-learned.");

    // A redo index past the takes is ignored and stays set.
    r.redo = 7;
    // With three takes, 7 names none of them, so the hit goes the normal way and is appended as
    // the fourth.
    r.teach (mix (1.0));
    EXPECT_EQ (r.pad.takeCount, 4);
    EXPECT_EQ (r.redo, 7);
}

TEST (TriggerTeaching, TwelfthTakeEndsTeachingWithTheSummary)
{
    struct Case
    {
        int type;
        float spreadDb;
        juce::String title;
        bool headsUp;
        float guard;
    };
    // The guard follows the kind: the untyped pad is guessed as a kick from its dark takes and
    // gets 45, the others 30. The loudness hint needs takes of equal level, and a Reject pad never
    // shows it here.
    const Case cases[] = {
        { PercussiveTrigger::autoKind, 0.0f, "Taught - triggers are LIVE", true, 45.0f },
        { PercussiveTrigger::autoKind, 12.0f, "Taught - triggers are LIVE", false, 45.0f },
        { PercussiveTrigger::click, 0.0f, "Taught - triggers are LIVE", true, 30.0f },
        { PercussiveTrigger::reject, 0.0f, "Noises taught", false, 30.0f },
    };
    for (const auto& c : cases)
    {
        Rig r;
        r.pad.type = c.type;
        // A spread of 12 lowers the peak evenly from -10 dB at the first take to -22 dB at the
        // twelfth. A spread of 0 keeps all takes at -10 dB.
        for (int i = 0; i < 12; ++i)
        {
            // Kick-like: dark takes.
            const float peak = std::pow (10.0f, (-10.0f - c.spreadDb * static_cast<float> (i) / 11.0f) / 20.0f);
            r.teach (mix (1.0, 0.3f, peak));
        }
        EXPECT_EQ (r.pad.takeCount, 12);
        EXPECT_EQ (r.disarms, 1);
        EXPECT_EQ (r.refreshes, 1);
        ASSERT_FALSE (r.tips.empty());
        EXPECT_EQ (r.tips.back().first, c.title);
        EXPECT_EQ (r.tips.back().second.contains ("Heads-up: every take was about the same loudness"), c.headsUp);
        EXPECT_EQ (r.pad.guardMs, c.guard);
        if (c.type == PercussiveTrigger::autoKind)
        {
            EXPECT_TRUE (r.tips.back().second.startsWith ("12 takes learned. Sounds like a Kick. Play it!"));
        }
        if (c.type == PercussiveTrigger::reject)
        {
            EXPECT_EQ (r.tips.back().second, "12 noises learned - when one is heard live, the system stays SILENT.");
        }

        // The bank is full: a further hit is not stored, capture ends and the summary shows again.
        r.teach (mix (1.0));
        EXPECT_EQ (r.pad.takeCount, 12);
        EXPECT_EQ (r.disarms, 2);
        EXPECT_EQ (r.tips.back().first, c.title);
    }
}

TEST (TriggerTeaching, GuardAtANonDefaultValueStays)
{
    Rig r;
    // Twelve dark takes would move an untouched guard to 45, as in the test above. A value of 35
    // counts as set by the user and must survive the end of teaching.
    r.pad.guardMs = 35.0f;
    for (int i = 0; i < 12; ++i)
        r.teach (mix (1.0, 0.3f));
    EXPECT_EQ (r.pad.guardMs, 35.0f);
}

TEST (TriggerTeaching, TeachLogLine)
{
    PercussiveTrigger t;
    t.takeDb[0] = -12.7f;
    t.takeBr[0] = 0.456f;
    t.bank[0].fill (0.0f);
    // The balance is the mean of bands 0..3 minus that of bands 12..15: 0.4 / 4 - 0.2 / 4 = 0.05.
    // The level is cut to -12, not rounded to -13, and slot 0 is printed as take 1.
    t.bank[0][0] = 0.4f;
    t.bank[0][15] = 0.2f;
    EXPECT_EQ (TriggerTeacher::teachLogLine (t, 0), "Kick take 1  -12 dB  br 0.46  bal 0.05");
}

} // namespace
} // namespace tq
