// The vowel pass: ten holds filled from the tracker's published formants, written into the
// profile and scored; REDO, RESET ALL, the breath pause and the hints.

#include "CalibrationRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace tq
{
namespace
{
using testcal::Rig;

// Sung holds are simulated by storing formants, pitch and a shape straight into the tracker's
// published values and ticking the session with a level, with no audio involved. A full pass
// starts a take on card 2 and sings the ten holds in order, where hold / 2 is the vowel and an odd
// hold is the high one. Each hold is voiced until the session clears its sums, then followed by
// quiet ticks that let the next one arm. The tests check the resulting profile, score, tips and
// engine values, or disturb a pass midway.
struct Sung
{
    float f1, f2, note;
};

// Male factory formants, low holds at note 48 and high ones at 55.
Sung sungHold (int hold)
{
    static const float formants[5][2] = { { 300, 870 }, { 497, 910 }, { 730, 1090 }, { 530, 1840 }, { 270, 2290 } };
    return { formants[hold / 2][0], formants[hold / 2][1], hold % 2 == 0 ? 48.0f : 55.0f };
}

// Voiced ticks with the formants wobbling by +-2 % until the armed hold finishes (or the ticks
// run out), then quiet ticks past the breath pause.
void sing (Rig& rig, Sung s, int maxTicks = 30)
{
    for (int i = 0; i < maxTicks; ++i)
    {
        // Alternating 0.98 and 1.02 averages to 1, so the mean stays on the target while the
        // spread is 4 % of it.
        const float wobble = i % 2 == 0 ? 0.98f : 1.02f;
        rig.tracker.publishedF1.store (s.f1 * wobble);
        rig.tracker.publishedF2.store (s.f2 > 0 ? s.f2 * wobble : -1.0f);
        rig.tracker.targetPitchOut.store (s.note);
        rig.tracker.routeInput[kRouteJaw].store (s.f1 / 1000.0f);
        rig.tracker.routeInput[kRouteTongue].store (s.f2 / 3000.0f);
        VoiceTracker::Shape16 shape;
        shape.v[0] = s.f1 / 1000.0f;
        rig.tracker.featureSnapshot.publish (shape);
        // Sums falling from a positive count to zero mark the end of the hold. Since all ticks in
        // this loop are voiced, a reset caused by quiet cannot be mistaken for it.
        const int sumsBefore = rig.session.state.sums.ticks;
        rig.session.tick (0.2f);
        if (sumsBefore > 0 && rig.session.state.sums.ticks == 0)
            break;  // the hold finished
    }
    // Ten quiet ticks cover the nine of the breath pause; with fewer, the next hold's first voiced
    // ticks would be ignored.
    for (int i = 0; i < 10; ++i)
        rig.session.tick (0.01f);
}

void fullPass (Rig& rig, std::function<Sung (int)> holdSound = sungHold)
{
    rig.startTake (2);
    for (int h = 0; h < numVowelHolds; ++h)
    {
        // A failed assertion returns from this helper alone, so the calling test still runs its
        // own checks.
        ASSERT_EQ (rig.session.state.armedHold, h);
        sing (rig, holdSound (h));
    }
}

TEST (CalibrationVowels, CleanPassScoresFullAndMovesTheEngine)
{
    Rig rig;
    rig.tracker.vowelCentreF1[1].store (-1.0f);
    fullPass (rig);
    const auto& s = rig.session.state;
    EXPECT_FALSE (s.vowelPass);
    EXPECT_EQ (s.recordingCard, -1);
    EXPECT_EQ (s.vowelScore, 100);
    EXPECT_EQ (s.vowelVerdict, "clean separation, steady holds");
    EXPECT_TRUE (rig.profile.hasAllVowels());
    EXPECT_EQ (rig.session.countCapturedVowelShapes(), 10);
    EXPECT_NEAR (rig.profile.vowels[4].f2, 2290.0f, 2290.0f * 0.02f);
    // Register 1 is the high hold, sung at note 55, about 196 Hz.
    EXPECT_NEAR (rig.profile.vowels[0].registers[1].f0, noteFrequency (55.0), 0.5);
    EXPECT_EQ (rig.profile.vowels[2].reps, 2);
    // For AH the wobble runs from 715.4 to 744.6 Hz, a spread of 29.2 Hz.
    EXPECT_NEAR (rig.profile.vowels[2].f1Spread, 730.0f * 0.04f, 1.0f);
    EXPECT_NEAR (rig.profile.vowels[1].registers[0].shape[0], 0.497f, 1e-4f);
    EXPECT_GT (rig.tracker.vowelCentreF1[1].load(), -1.0f) << "EE's anchor moved";
    // Five vowels with a low and a high shape each give ten templates.
    EXPECT_EQ (rig.recorder.getAnalyser().vowelTemplates().count, 10);
    EXPECT_EQ (s.currentCard, 0) << "VOWELS done: on to the first incomplete card";
    EXPECT_TRUE (rig.currentFile().existsAsFile());
    EXPECT_FALSE (rig.env.trackerOn);
    // One start covers the whole pass; the tracker is not restarted between holds.
    EXPECT_EQ (rig.env.trackerStarts, 1);
}

TEST (CalibrationVowels, CloseVowelsGetTheCloseVerdict)
{
    Rig rig;
    fullPass (rig, [] (int h) {
        auto s = sungHold (h);
        // Holds 2 and 3 are OH, moved to within 5 Hz of OO in both formants.
        if (h / 2 == 1)
            s = { 305.0f, 875.0f, s.note };
        return s;
    });
    EXPECT_EQ (rig.session.state.vowelVerdict, "OO and OH sit close - exaggerate one and redo it");
    EXPECT_LT (rig.session.state.vowelScore, 70);
}

TEST (CalibrationVowels, RedoneHoldEndsWithTakeReplaced)
{
    Rig rig;
    fullPass (rig);
    auto& session = rig.session;
    // The finished pass moved on to card 0, so the vowel card is selected again before REDO.
    session.state.currentCard = 2;
    session.redoStep (0);
    EXPECT_TRUE (session.state.vowelPass);
    EXPECT_EQ (session.state.armedHold, 9);
    EXPECT_FALSE (session.state.holds[9].captured);
    sing (rig, sungHold (9));
    EXPECT_FALSE (session.state.vowelPass);
    EXPECT_EQ (rig.env.tipTitle, "Take replaced");
    EXPECT_TRUE (rig.env.tipText.startsWith ("EE high   F1 "));
    EXPECT_TRUE (rig.env.tipText.endsWith ("%   score 100/100"));
    EXPECT_EQ (session.state.currentCard, 2);
}

TEST (CalibrationVowels, BreathPauseIgnoresVoiceAndQuietBreaksAHold)
{
    Rig rig;
    auto& session = rig.session;
    rig.startTake (2);
    sing (rig, sungHold (0), 30);
    ASSERT_EQ (session.state.armedHold, 1);
    // A finished hold arms the next after nine quiet ticks; voiced ticks do not count.
    session.state.breathCountdown = 9;
    for (int i = 0; i < 5; ++i)
        session.tick (0.3f);
    EXPECT_EQ (session.state.breathCountdown, 9);
    EXPECT_EQ (session.state.sums.ticks, 0);
    for (int i = 0; i < 9; ++i)
        session.tick (0.04f);  // exactly the threshold counts as quiet
    EXPECT_EQ (session.state.breathCountdown, 0);

    // Three voiced ticks, then quiet: the partial hold is dropped and stays armed.
    for (int i = 0; i < 3; ++i)
    {
        rig.tracker.publishedF1.store (400.0f);
        rig.tracker.publishedF2.store (1000.0f);
        session.tick (0.2f);
    }
    EXPECT_EQ (session.state.sums.f1Ticks, 3);
    session.tick (0.04f);
    EXPECT_EQ (session.state.sums.f1Ticks, 0);
    // The minimum goes back to a huge value so that the first reading of the next attempt replaces
    // it.
    EXPECT_FLOAT_EQ (session.state.sums.f1Min, 1e9f);
    EXPECT_EQ (session.state.armedHold, 1);
    EXPECT_FALSE (session.state.holds[1].done);
}

TEST (CalibrationVowels, NoF2NeverCompletesAndSaysSo)
{
    Rig rig;
    auto& session = rig.session;
    rig.startTake (2);
    // The voice is present and F1 is valid throughout, yet no tick counts towards the six needed,
    // because F2 is missing.
    for (int i = 0; i < 46; ++i)
    {
        rig.tracker.publishedF1.store (420.0f);
        rig.tracker.publishedF2.store (-1.0f);
        session.tick (0.2f);
    }
    EXPECT_FALSE (session.state.holds[0].done);
    EXPECT_EQ (session.state.takes[2][0].text, "F1 420   F2 --   0/6   no F2 - try a more open vowel or closer mic");
}

TEST (CalibrationVowels, ResetAllStopsThePassAndEmptiesTheVowels)
{
    Rig rig;
    fullPass (rig);
    auto& session = rig.session;
    session.state.currentCard = 2;
    session.armVowelHold (3);
    EXPECT_TRUE (session.state.vowelPass);
    EXPECT_EQ (session.state.takes[2][0].text, session.describeVowelPoint (3));
    session.resetAllVowels();
    EXPECT_FALSE (session.state.vowelPass);
    EXPECT_EQ (session.state.recordingCard, -1);
    EXPECT_EQ (session.state.armedHold, 0);
    EXPECT_EQ (session.state.lastHold, -1);
    EXPECT_EQ (session.state.vowelScore, -1);
    EXPECT_EQ (session.countCapturedVowelShapes(), 0);
    EXPECT_FALSE (rig.profile.vowels[2].isMeasured());
    // The formant limits return to their defaults too, not just the stored vowels.
    EXPECT_FLOAT_EQ (rig.recorder.f1Min.load(), 250.0f);
    EXPECT_FLOAT_EQ (rig.recorder.f2Max.load(), 2500.0f);
    EXPECT_FALSE (rig.env.trackerOn);
}

TEST (CalibrationVowels, AfterALoadedProfileOneHoldRebuildsTheVowelsFromThisPanel)
{
    Rig rig;
    // The profile starts with all five vowels measured, but the session has no holds of its own.
    // After one AH hold the vowels are rebuilt from the session's holds, so the loaded OO
    // disappears.
    rig.profile = makeFactoryVoiceProfile (2);
    auto& session = rig.session;
    session.state.currentCard = 2;
    session.armVowelHold (4);
    sing (rig, sungHold (4));
    EXPECT_TRUE (rig.profile.vowels[2].isMeasured());
    EXPECT_NEAR (rig.profile.vowels[2].f1, 730.0f, 730.0f * 0.03f);
    EXPECT_FALSE (rig.profile.vowels[0].isMeasured());
    EXPECT_EQ (rig.profile.vowels[2].reps, 1);
}

TEST (CalibrationVowels, PointLabels)
{
    Rig rig;
    auto& h = rig.session.state.holds;
    h[0].jaw = 0.123f;
    h[0].tongue = 0.5f;
    h[7].jaw = 1.0f;
    // Fractions are shown as whole percentages: 0.123 becomes 12%. Hold 7 is vowel 3 and odd,
    // hence EH high.
    EXPECT_EQ (rig.session.describeVowelPoint (0), "OO low   F1 12%   F2 50%");
    EXPECT_EQ (rig.session.describeVowelPoint (7), "EH high   F1 100%   F2 0%");
}

} // namespace
} // namespace tq
