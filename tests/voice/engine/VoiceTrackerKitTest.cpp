// Percussive triggers from hand-built hit frames: every verdict, velocities, the guard, the
// teach sample, the guard measurement and the hit log.

#include "voice/engine/TrackerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tq
{
namespace
{

using namespace testtracker;

// A noise burst: a flat band shape, quiet pitch.
Frame hit(float peak = 0.5f, float clarity = 0.1f, float brightness = 0.5f, float tiltShift = 0.0f)
{
    Frame f;
    f.peak = peak;
    f.rms = peak * 0.6f;
    f.clarity = clarity;
    f.brightness = brightness;
    // Sixteen bands of 0.25 make a vector of length 1, as 16 x 0.0625 = 1. A tilt shift raises the
    // lowest four bands only.
    for (int i = 0; i < 16; ++i)
        f.shape[i] = 0.25f + (i < 4 ? tiltShift : 0.0f);
    f.shapeValid = true;
    return f;
}

Frame quiet()
{
    // A peak of 0.001 is -60 dB, far below a hit, so such frames let a hit end and the trigger
    // become ready again.
    Frame f;
    f.peak = 0.001f;
    f.rms = 0.0005f;
    return f;
}

// A pad taught on hits like hit(): its template is the hit vector of such a hit.
TriggerBankEntry padFor(const Frame& f, int note = 38)
{
    TriggerBankEntry e;
    e.hasProfile = true;
    e.templateCount = 1;
    // Entries 0 to 15 hold the band shape and entry 32 a quarter of the brightness, 0.125 for a
    // standard hit. Entries 16 to 31 keep their default, since a hit that does not change from
    // frame to frame has nothing to put there.
    for (int i = 0; i < 16; ++i)
        e.templates[0][i] = f.shape[i];
    e.templates[0][32] = 0.25f * f.brightness;
    e.note = note;
    return e;
}

// A rig with live triggers. Tests publish pads first, then strike, then read the messages and the
// tracker's counters.
struct KitRig : TrackerRig
{
    KitRig() { t.bank.triggersLive = true; }

    void pads(std::initializer_list<TriggerBankEntry> entries)
    {
        // An empty list publishes a count of 0, which is how the case without pads is set up.
        std::vector<TriggerBankEntry> v(entries);
        t.bank.publish(v.data(), static_cast<int>(v.size()));
    }

    // Three hit frames then eight quiet ones (the kit note ends in them); returns the verdict.
    int strike(const Frame& f, const Frame& last)
    {
        // The third frame is the one that decides, so a different last frame changes the level at
        // the moment of judgement; the decay case relies on this.
        run(f, 2);
        run(last);
        run(quiet(), 8);
        VoiceTracker::KitDiagnosis d;
        EXPECT_TRUE(t.kitDiagnosis.read(d));
        return static_cast<int>(d.reason);
    }
    int strike(const Frame& f) { return strike(f, f); }
};

// The set-up function prepares the pads and may also play an earlier hit. Without frames of its
// own a case uses the standard hit.
struct VerdictCase
{
    const char* name;
    int verdict;
    std::function<void(KitRig&)> setUp;
    Frame frame = hit(), last = hit();
};

class KitVerdicts : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(KitVerdicts, HitGetsItsVerdictAndOnlyAFirePlays)
{
    const auto& c = GetParam();
    KitRig rig;
    c.setUp(rig);
    // Counted after the set-up, because the guard case has already fired once by then.
    const int fires = rig.t.kitFireCount.load();
    EXPECT_EQ(rig.strike(c.frame, c.last), c.verdict);
    const auto sent = rig.take();
    if (c.verdict == kVerdictFire)
    {
        EXPECT_EQ(rig.t.kitFireCount.load(), fires + 1);
        ASSERT_EQ(sent.size(), 2u);  // note on, and the note off seven frames later
        EXPECT_EQ(sent[0][0], 0x9F);
        // The note off must carry the note of the note on; a different number would leave the
        // first one sounding.
        EXPECT_EQ(sent[1], (Bytes{ 0x8F, sent[0][1], 0 }));
    }
    else
    {
        EXPECT_EQ(rig.t.kitFireCount.load(), fires);
        EXPECT_TRUE(sent.empty());
    }
}

const Frame kHit = hit();
// Starts from a pad that would fire and alters one thing, so that the verdict can be put down to
// that change.
TriggerBankEntry changed(std::function<void(TriggerBankEntry&)> f)
{
    auto e = padFor(kHit);
    f(e);
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KitVerdicts,
    ::testing::Values(
        VerdictCase{ "NoPad", kVerdictNoPad, [](KitRig& r) { r.pads({}); } },
        VerdictCase{ "UntaughtPadIsNoPad", kVerdictNoPad,
                     [](KitRig& r) { r.pads({ changed([](auto& e) { e.hasProfile = false; }) }); } },
        VerdictCase{ "Fire", kVerdictFire, [](KitRig& r) { r.pads({ padFor(kHit) }); } },
        VerdictCase{ "MeanProfileWithoutTemplates", kVerdictFire,
                     [](KitRig& r) {
                         // Without templates the mean profile is compared instead, and a flat 0.25
                         // is the shape of the hit itself.
                         r.pads({ changed([](auto& e) {
                             e.templateCount = 0;
                             for (auto& v : e.meanProfile)
                                 v = 0.25f;
                         }) });
                     } },
        VerdictCase{ "NegativeCountNeverMatches", kVerdictBelowThreshold,
                     [](KitRig& r) { r.pads({ changed([](auto& e) { e.templateCount = -1; }) }); } },
        VerdictCase{ "BelowThreshold", kVerdictBelowThreshold,
                     [](KitRig& r) {
                         // The ones sit only in entries 16 to 31, where a steady hit has nothing,
                         // so the two vectors share no direction and the match is as poor as it
                         // can be.
                         r.pads({ changed([](auto& e) {
                             for (int i = 0; i < 33; ++i)
                                 e.templates[0][i] = i >= 16 && i < 32 ? 1.0f : 0.0f;
                         }) });
                     } },
        VerdictCase{ "Ambiguous", kVerdictAmbiguous, [](KitRig& r) { r.pads({ padFor(kHit, 38), padFor(kHit, 40) }); } },
        VerdictCase{ "TooQuiet", kVerdictTooQuiet,
                     [](KitRig& r) {
                         r.pads({ changed([](auto& e) {
                             e.quietestDb = 0.0f;
                             e.quietRangeDb = 3.0f;
                         }) });
                     } },
        VerdictCase{ "TooTonal", kVerdictTooTonal, [](KitRig& r) { r.pads({ padFor(kHit) }); }, hit(0.5f, 0.8f),
                     hit(0.5f, 0.8f) },
        VerdictCase{ "Centroid", kVerdictCentroid, [](KitRig& r) { r.pads({ changed([](auto& e) { e.brightLo = 0.8f; }) }); } },
        VerdictCase{ "Guard", kVerdictGuard,
                     [](KitRig& r) {
                         // The first strike takes 11 frames, so the second is judged well inside
                         // the guard of 40. Its messages are taken away here, leaving only those
                         // of the second strike for the test.
                         r.pads({ changed([](auto& e) { e.guardFrames = 40; }) });
                         r.strike(kHit);
                         r.take();
                     } },
        VerdictCase{ "Tilt", kVerdictTilt, [](KitRig& r) { r.pads({ changed([](auto& e) { e.tiltLo = 0.5f; }) }); } },
        VerdictCase{ "Decay", kVerdictDecay, [](KitRig& r) { r.pads({ changed([](auto& e) { e.decayRatio = 0.9f; }) }); },
                     hit(0.5f), hit(0.3f) },
        VerdictCase{ "Reject", kVerdictReject, [](KitRig& r) { r.pads({ changed([](auto& e) { e.silent = true; }) }); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitFiring, VelocityFromTheHitLevel)
{
    struct Case
    {
        float peakDb;
        bool fromHit;
        int velocity;
    };
    // x = (dB + rise - gate) / max(loud - gate, 3) with gate -30, loud -6, rise 6 (2.5 for the last).
    for (const auto c : { Case{ -6.0f, true, 127 }, Case{ -33.0f, true, 37 }, Case{ -6.0f, false, 100 }, Case{ -33.5f, true, 25 } })
    {
        KitRig rig;
        auto pad = padFor(kHit);
        pad.velocityFromHit = c.fromHit;
        // Picks out the last case alone, since -33.0 lies above this limit.
        if (c.peakDb < -33.2f)
            pad.riseDb = 2.5f;
        rig.pads({ pad });
        const float peak = std::pow(10.0f, c.peakDb / 20.0f);
        EXPECT_EQ(rig.strike(hit(peak)), kVerdictFire) << c.peakDb;
        const auto sent = rig.take();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], (Bytes{ 0x9F, 38, c.velocity })) << c.peakDb;
        EXPECT_EQ(rig.t.lastPlayedVelocity.load(), c.velocity);
    }
}

TEST(KitFiring, PlayedRecordMutesAndTheSungNoteHoldoff)
{
    KitRig rig;
    auto pad = padFor(kHit, 42);
    pad.cutSelf = true;
    rig.pads({ padFor(kHit, 36), pad });
    // This replaces the bank before a frame has run, so the pad with note 42 is alone and has
    // index 0. Had both stayed, two equal pads would have tied and nothing would fire.
    rig.t.bank.publish(&pad, 1);
    EXPECT_EQ(rig.strike(kHit), kVerdictFire);
    EXPECT_EQ(rig.t.playedHitCount.load(), 1);
    EXPECT_EQ(rig.t.lastPlayedPad.load(), 0);
    EXPECT_TRUE(rig.t.lastPlayedFlag.load());
    EXPECT_EQ(rig.t.kitLastFiredPad.load(), 0);

    // Muted trigger notes still fire and log, but play nothing.
    rig.take();
    rig.t.muteLiveTriggers = true;
    rig.run(quiet(), 20);
    EXPECT_EQ(rig.strike(kHit), kVerdictFire);
    EXPECT_TRUE(rig.take().empty());
    // The played count stands still while muted, whereas the fire count and the hit log go on.
    EXPECT_EQ(rig.t.playedHitCount.load(), 1);
    EXPECT_EQ(rig.t.kitFireCount.load(), 2);
    EXPECT_EQ(rig.t.kitHitLogHead.load(), 2);

    // For 14 frames after a fire no sung note starts.
    rig.t.muteLiveTriggers = false;
    rig.run(quiet(), 20);
    rig.run(kHit, 3);  // fires on the third frame
    // The state is -1 while no note is held. These 13 frames fall in the hold-off and do not count
    // towards the onset, so the note needs six more, 19 in all.
    rig.run(voiced(60.0f), 13);
    EXPECT_EQ(rig.t.getState(), -1);
    rig.run(voiced(60.0f), 6);  // the usual six onset frames once the hold-off is over
    EXPECT_EQ(rig.t.getState(), 60);
}

TEST(KitFiring, EarlyDecisionForAClearWinnerWithOneFrameMinimum)
{
    KitRig rig;
    auto pad = padFor(kHit);
    // With the minimum and the wait both at 1, the decision comes on the second frame instead of
    // the usual third.
    pad.minFrames = 1;
    rig.t.trigWait = 1;
    rig.pads({ pad });
    rig.run(kHit);
    EXPECT_EQ(rig.t.kitFireCount.load(), 0);
    rig.run(kHit);  // the first frame after the onset decides
    EXPECT_EQ(rig.t.kitFireCount.load(), 1);
}

TEST(KitFiring, HitLogDrainsFromABeat)
{
    KitRig rig;
    rig.pads({ padFor(kHit) });
    for (const double beat : { 1.0, 2.5, 4.0 })
    {
        // The beat is set before the strike because each logged hit carries the host's beat.
        rig.t.hostBeat = beat;
        EXPECT_EQ(rig.strike(kHit), kVerdictFire);
        rig.run(quiet(), 10);
    }
    double beats[VoiceTracker::kHitLogSize];
    int notes[VoiceTracker::kHitLogSize], velocities[VoiceTracker::kHitLogSize];
    // Only hits from beat 2.0 on are returned, oldest first. Reading removes nothing: the later
    // call from beat 0 still finds all three.
    ASSERT_EQ(rig.t.drainKitHits(beats, notes, velocities, 2.0), 2);
    EXPECT_EQ(beats[0], 2.5);
    EXPECT_EQ(beats[1], 4.0);
    EXPECT_EQ(notes[0], 38);
    EXPECT_EQ(velocities[1], 127);
    EXPECT_EQ(rig.t.drainKitHits(beats, notes, velocities, 0.0), 3);
}

TEST(KitTeach, TeachSampleFromTheFramesAfterTheFirstAndAHoldoff)
{
    KitRig rig;
    rig.t.bank.triggersLive = false;
    rig.t.kitTeach = true;
    // The levels and brightnesses differ so that each result shows which frames went into it. The
    // fourth frame's brightness of 0.9 would push the centroid above 0.4 if it were counted.
    Frame a = hit(0.3f, 0.1f, 0.2f), b = hit(0.6f, 0.1f, 0.4f), c = hit(0.4f, 0.1f, 0.6f), d = hit(0.2f, 0.1f, 0.9f);
    b.shape[5] = 0.5f;
    c.shape[5] = 0.7f;
    for (const auto& f : { a, b, c, d })
        rig.run(f);
    // Seven quiet frames are one short of the end of the hit, so the record still has its starting
    // values.
    rig.run(quiet(), 7);
    VoiceTracker::TeachSample s;
    ASSERT_TRUE(rig.t.teachSample.read(s));
    EXPECT_EQ(s.peak, 0.0f);  // not published until eight quiet frames
    rig.run(quiet());
    ASSERT_TRUE(rig.t.teachSample.read(s));
    EXPECT_FLOAT_EQ(s.means[5], 0.6f);    // (b + c) / 2
    EXPECT_FLOAT_EQ(s.changes[5], 0.45f);  // c - a
    EXPECT_FLOAT_EQ(s.means[0], 0.25f);
    EXPECT_FLOAT_EQ(s.peak, 0.6f);
    EXPECT_FLOAT_EQ(s.snapshotPeak, 0.6f);
    EXPECT_NEAR(s.centroid, 0.4f, 1e-6f);  // brightness of a, b and c
    EXPECT_TRUE(rig.take().empty());       // teaching plays nothing

    // The sequence number goes up by 2 for each published record, so an equal number means no new
    // sample and a step of 2 means exactly one.
    const auto seq = rig.t.teachSample.seq.load();
    rig.run(quiet(), 30);
    rig.run(hit(), 3);  // inside the 40-frame hold-off
    rig.run(quiet(), 10);
    EXPECT_EQ(rig.t.teachSample.seq.load(), seq);
    // By now 43 frames have passed since the sample was published, so the hold-off is over and
    // this hit is taken.
    rig.run(hit(), 3);
    rig.run(quiet(), 10);
    EXPECT_EQ(rig.t.teachSample.seq.load(), seq + 2);
}

TEST(KitGuardMeasure, TimeBetweenTwoHitsOrGiveUp)
{
    KitRig rig;
    rig.pads({ padFor(kHit) });
    // Armed, with -1 meaning that no first hit has been seen. The first onset starts the frame
    // count, the second turns it into a time and disarms.
    rig.t.guardMeasureArmed = 1;
    rig.t.guardMeasureFrames = -1;
    rig.run(kHit, 3);
    rig.run(quiet(), 37);
    rig.run(kHit);  // 40 frames after the first
    // Measured from onset to onset: 3 + 37 = 40 frames of 8/3 ms, about 106.7 ms. The second hit
    // needs only its first frame for this.
    EXPECT_NEAR(rig.t.guardMeasureMs.load(), 40.0f * 8.0f / 3.0f, 1e-3f);
    EXPECT_EQ(rig.t.guardMeasureArmed.load(), 0);

    KitRig lone;
    lone.pads({ padFor(kHit) });
    lone.t.guardMeasureArmed = 1;
    lone.t.guardMeasureFrames = -1;
    lone.run(kHit, 3);
    // 900 quiet frames are 2.4 s without a second hit. The measurement then gives up with -2,
    // which cannot be mistaken for a time, and the frame count returns to -1.
    lone.run(quiet(), 900);
    EXPECT_FLOAT_EQ(lone.t.guardMeasureMs.load(), -2.0f);
    EXPECT_EQ(lone.t.guardMeasureFrames.load(), -1);
}

TEST(KitReset, ResetEndsTheKitNote)
{
    KitRig rig;
    rig.pads({ padFor(kHit) });
    rig.run(kHit, 3);
    EXPECT_EQ(rig.take(), (Messages{ { 0x9F, 38, 127 } }));
    // The request is acted on in the next frame, which must end the sounding note at once instead
    // of after its usual seven frames.
    rig.t.resetRequest = true;
    rig.run(quiet());
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 38, 0 } }));
    // Ten more frames go past the point where the note would have ended by itself, so a second
    // note off would show up here.
    rig.run(quiet(), 10);
    EXPECT_TRUE(rig.take().empty());
}

}  // namespace
}  // namespace tq
