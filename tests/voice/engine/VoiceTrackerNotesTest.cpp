// Note tracking from hand-built frames: the exact messages of onsets, re-articulation, jumps,
// bends, notes-only changes, releases and resets.

#include "voice/engine/TrackerRig.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace testtracker;

// Velocity of a 0.2 rms onset: loudness (20 log10 0.2 + 34) / 26 = 0.770 -> int(0.770 x 102 + 25).
constexpr int kVel = 103;
// Pitch bend on MIDI channel 16, low seven bits first: 0x40 << 7 = 8192, the middle of 0..16383,
// so no bend. The 0x9F and 0x8F below are note-on and note-off on the same channel.
const Bytes kCentre{ 0xEF, 0x00, 0x40 };

struct OnsetCase
{
    int mode;
    int framesToNote;  // max(W, ceil(15 / 2.67)) outside mode 3, W in mode 3
};

class OnsetModes : public ::testing::TestWithParam<OnsetCase>
{
};

TEST_P(OnsetModes, SteadyVoiceStartsTheNoteAfterTheWindowLoggedAtTheFirstOnsetFrame)
{
    // The frames are counted from 1, so the first onset frame lies first - 1 hops of 128 samples
    // before the one that sent the note. In mode 0 that is 5 x 128 = 640 samples, and the logged
    // time must not move with the length of the window.
    TrackerRig rig;
    rig.t.noteEntryMode = GetParam().mode;
    const int first = rig.runUntilSent(voiced(60.0f, 0.5f), 100);
    EXPECT_EQ(first, GetParam().framesToNote);
    // The bend comes before the note-on: it acts on the whole channel, so a bend left by an
    // earlier note would otherwise colour the attack.
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 60, kVel } }));
    EXPECT_EQ(rig.t.getState(), 60);
    EXPECT_EQ(rig.lastEventKind(), 1);
    EXPECT_EQ(rig.lastEventTime(), rig.pos - 1024 + 100 - static_cast<std::uint64_t>(first - 1) * 128);
    rig.run(voiced(60.0f, 0.5f), 20);
    EXPECT_TRUE(rig.take().empty());  // a steady note sends nothing more with the routes off
}

// A frame is 128 / 48000 s = 2.67 ms, and 15 / 2.67 = 5.6 rounds up to 6, the floor that mode 0
// meets. Mode 3 has no floor and starts after 5. In modes 1 and 2 the window itself is the longer,
// about 45 and 93 ms.
INSTANTIATE_TEST_SUITE_P(Modes, OnsetModes,
                         ::testing::Values(OnsetCase{ 0, 6 }, OnsetCase{ 1, 17 }, OnsetCase{ 2, 35 }, OnsetCase{ 3, 5 }));

TEST(VoiceTrackerOnset, UnstableOnsetWaitsAndTheFastModeGivesUpAfter90Ms)
{
    struct Case
    {
        int mode;
        float a, b;    // alternating pitches
        int expected;  // frame of the note-on, -1 none within 200
    };
    // Mode 0 accepts a spread of one semitone without delay but never one of two. Mode 3 already
    // finds half a semitone unstable, yet starts anyway after 34 more frames: 34 x 2.67 = 90.7 ms,
    // the first count past 90.
    for (const auto c : { Case{ 0, 60.0f, 62.0f, -1 }, Case{ 3, 60.0f, 60.5f, 5 + 34 }, Case{ 0, 60.0f, 61.0f, 6 } })
    {
        TrackerRig rig;
        rig.t.noteEntryMode = c.mode;
        int at = -1;
        for (int i = 1; i <= 200 && at < 0; ++i)
        {
            rig.run(voiced(i % 2 != 0 ? c.a : c.b));
            if (!rig.out.empty())
                at = i;
        }
        EXPECT_EQ(at, c.expected) << "mode " << c.mode << " " << c.a << "/" << c.b;
    }
}

TEST(VoiceTrackerOnset, WhisperStartsAProvisionalNoteThatEndsWhenTheVoiceSettlesElsewhere)
{
    TrackerRig rig;
    rig.run(hiss());
    EXPECT_TRUE(rig.out.empty());
    rig.run(hiss());
    // 48 with no note sung before; velocity int(0.770 x 90 + 25).
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 48, 94 } }));
    // Dated at the frame that sends it, with no step back to the first hiss frame, unlike a voiced
    // onset.
    EXPECT_EQ(rig.lastEventTime(), rig.pos - 1024 + 100);

    rig.run(voiced(52.0f));
    EXPECT_TRUE(rig.take().empty());
    rig.run(voiced(52.0f));  // confirmed 4 semitones away: the note ends without a log entry
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 48, 0 } }));
    // Still the whisper's own note-on entry; a logged ending would read 0.
    EXPECT_EQ(rig.lastEventKind(), 1);
    EXPECT_EQ(rig.runUntilSent(voiced(52.0f), 20), 5);  // already one frame into the next onset
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 52, kVel } }));

    // The next whisper starts at the last sung note.
    rig.run(silent(), 40);
    // Drops the release of 52, so that the last check sees the whisper's messages alone.
    rig.take();
    rig.run(silent(), 20);
    rig.run(hiss(), 2);
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 52, 94 } }));
}

TEST(VoiceTrackerOnset, QuietOrSwitchedOffWhisperStartsNothing)
{
    TrackerRig off;
    off.t.noiseStartsNotes = false;
    off.run(hiss(), 10);
    EXPECT_TRUE(off.out.empty());

    TrackerRig quiet;
    auto f = hiss();
    // 20 log10 0.01 = -40, and (-40 + 34) / 26 is negative.
    f.rms = 0.01f;  // loudness 0 below the floor
    quiet.run(f, 10);
    EXPECT_TRUE(quiet.out.empty());
}

TEST(VoiceTrackerNote, DipAndRiseReattackTheNote)
{
    // The level falls to a quarter, 12 dB, and comes back while the pitch stays put. The fall
    // alone sends nothing; the first loud frame ends the note and already counts towards the next
    // onset, so the new note needs 5 more frames instead of 6.
    TrackerRig rig;
    rig.startNote60();
    rig.run(voiced(60.0f, 0.9f, 0.05f), 3);
    EXPECT_TRUE(rig.take().empty());
    rig.run(voiced(60.0f));
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 60, 0 } }));
    EXPECT_EQ(rig.lastEventKind(), 0);
    EXPECT_EQ(rig.lastEventTime(), rig.pos - 1024);
    EXPECT_EQ(rig.runUntilSent(voiced(60.0f), 20), 5);
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 60, kVel } }));
}

TEST(VoiceTrackerNote, JumpsAreConfirmedOnTheSecondLoudFrameAndUnsureOnesAreHeld)
{
    struct Case
    {
        float clarity, rms;
        float afterOne, afterTwo;  // published target pitch
    };
    for (const auto c : { Case{ 0.9f, 0.2f, 60.0f, 65.0f },     // a slide, confirmed
                          Case{ 0.6f, 0.2f, 60.0f, 60.0f },     // unsure and fast: held
                          Case{ 0.9f, 0.05f, 60.0f, 60.0f } })  // rising while fading: ignored
    {
        TrackerRig rig;
        rig.startNote60();
        rig.run(voiced(65.0f, c.clarity, c.rms));
        EXPECT_FLOAT_EQ(rig.t.targetPitchOut.load(), c.afterOne) << c.clarity << " " << c.rms;
        rig.run(voiced(65.0f, c.clarity, c.rms));
        EXPECT_FLOAT_EQ(rig.t.targetPitchOut.load(), c.afterTwo) << c.clarity << " " << c.rms;
        // The sounding note stays 60 in each case; a confirmed jump moves the target it bends to.
        EXPECT_EQ(rig.t.getState(), 60);
    }
}

TEST(VoiceTrackerNote, ConfirmedJumpBeyondTheSplitEndsTheNote)
{
    // 90 is 30 semitones above the note, past the split of 24. The frame that confirms the jump is
    // also the first of the new onset.
    TrackerRig rig;
    rig.startNote60();
    rig.run(voiced(90.0f));
    EXPECT_TRUE(rig.take().empty());
    rig.run(voiced(90.0f));
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 60, 0 } }));
    EXPECT_EQ(rig.lastEventKind(), 0);
    EXPECT_EQ(rig.runUntilSent(voiced(90.0f), 20), 5);
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 90, kVel } }));

    TrackerRig within;  // 24 semitones is not beyond the split: the note bends
    within.startNote60();
    within.run(voiced(84.0f), 2);
    EXPECT_EQ(within.t.getState(), 60);
    EXPECT_FLOAT_EQ(within.t.targetPitchOut.load(), 84.0f);
}

TEST(VoiceTrackerNote, GlideBeyondTheBendRangeRestartsAsALegatoNote)
{
    // The range is 2 semitones each way. With the tuning off and a smoothing window of 1, each
    // frame's pitch reaches the bend unchanged, so the bytes can be worked out by hand.
    TrackerRig rig(2.0);
    rig.t.tuneGate = false;
    rig.t.pitchSmoothWin = 1;
    rig.startNote60();
    rig.run(voiced(61.0f));
    EXPECT_EQ(rig.take(), (Messages{ { 0xEF, 0x00, 0x60 } }));  // one semitone of two: 12288
    // The note is given up at 1.9 semitones, before the full range of 2 is used.
    rig.run(voiced(61.9f));
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 60, 0 } }));
    EXPECT_EQ(rig.lastEventKind(), 1);  // no log entry for the ended note
    EXPECT_EQ(rig.runUntilSent(voiced(61.9f), 20), 5);
    // 61.9 plays as 62 bent by -0.1 of 2 semitones: 8192 - 410 = 7782.
    EXPECT_EQ(rig.take(), (Messages{ { 0xEF, 7782 & 0x7F, 7782 >> 7 }, { 0x9F, 62, kVel } }));
    // Kind 2 marks a note that continues the phrase, where a fresh onset logs 1 and an ending 0.
    EXPECT_EQ(rig.lastEventKind(), 2);
}

TEST(VoiceTrackerNote, NotesOnlyChangesOnTwoFramesWithoutGridAndOncePerBeatWithIt)
{
    TrackerRig rig;
    rig.t.bendPolicy = 1;
    rig.t.tuneGate = false;
    rig.t.pitchSmoothWin = 1;
    rig.startNote60();
    rig.run(voiced(61.0f), 4);  // wanted from the fourth frame on, needed twice
    EXPECT_TRUE(rig.take().empty());
    rig.run(voiced(61.0f));
    // The new note starts before the old one stops, so a synth in legato mode hears them as
    // joined.
    EXPECT_EQ(rig.take(), (Messages{ { 0x9F, 61, kVel }, { 0x8F, 60, 0 } }));
    EXPECT_EQ(rig.lastEventKind(), 2);
    EXPECT_EQ(rig.t.getState(), 61);

    TrackerRig grid;
    grid.t.bendPolicy = 1;
    grid.t.tuneGate = false;
    grid.t.pitchSmoothWin = 1;
    grid.t.renoteStepBeats = 1.0;  // host stopped at 120 bpm: a beat is 187.5 frames
    grid.startNote60();
    grid.run(voiced(61.0f), 4);
    EXPECT_EQ(grid.take(), (Messages{ { 0x9F, 61, kVel }, { 0x8F, 60, 0 } }));
    // 62 is held back until the next beat, which comes on the 184th frame. That is short of 187.5
    // because the beat is not counted from the last change.
    grid.run(voiced(62.0f), 183);
    EXPECT_TRUE(grid.take().empty());
    grid.run(voiced(62.0f));
    EXPECT_EQ(grid.take(), (Messages{ { 0x9F, 62, kVel }, { 0x8F, 61, 0 } }));

    TrackerRig noOverlap;
    noOverlap.t.bendPolicy = 1;
    noOverlap.t.tuneGate = false;
    noOverlap.t.pitchSmoothWin = 1;
    noOverlap.t.renoteLegato = false;
    noOverlap.startNote60();
    // Without the overlap the change sends just the note-off and leaves no note active; 61 has to
    // come in as a new onset.
    noOverlap.run(voiced(61.0f), 5);
    EXPECT_EQ(noOverlap.take(), (Messages{ { 0x8F, 60, 0 } }));
    EXPECT_EQ(noOverlap.t.getState(), -1);
}

TEST(VoiceTrackerNote, ReleaseIsDatedBackByTheUnvoicedFrames)
{
    struct Case
    {
        float releaseMs;
        int frames;
    };
    // 10 / 2.67 = 3.75 gives 4 frames and 30 / 2.67 = 11.25 gives 12. The logged end steps back
    // over all of them, to where the voice stopped: for 12 frames, 1536 + 1024 = 2560 samples
    // before the current position.
    for (const auto c : { Case{ 5.0f, 4 }, Case{ 30.0f, 12 } })  // 5 ms counts as 10 ms
    {
        TrackerRig rig;
        rig.t.releaseMs = c.releaseMs;
        rig.startNote60();
        EXPECT_EQ(rig.runUntilSent(silent(), 50), c.frames) << c.releaseMs;
        EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 60, 0 }, kCentre }));
        EXPECT_EQ(rig.lastEventTime(), rig.pos - static_cast<std::uint64_t>(c.frames * 128 + 1024));
        EXPECT_EQ(rig.lastEventKind(), 0);
    }
}

TEST(VoiceTrackerNote, LevelAloneHoldsTheNoteOnlyWhenAsked)
{
    // No pitch and little clarity, but a clear level. The second tracker shows that 30 frames (80
    // ms) suffice for a release, so the first keeps its note because of the level.
    auto unpitched = voiced(0.0f, 0.1f, 0.1f, 0.2f);
    TrackerRig hold;
    hold.startNote60();
    hold.run(unpitched, 30);
    EXPECT_EQ(hold.t.getState(), 60);

    TrackerRig strict;
    strict.t.offOnGateOffOnly = false;
    strict.startNote60();
    strict.run(unpitched, 30);
    EXPECT_EQ(strict.t.getState(), -1);
}

TEST(VoiceTrackerNote, ReferenceFoldsIntoTheSingersRange)
{
    struct Case
    {
        float pitch, folded;
    };
    // The played note stays as sung; the published target moves by whole octaves until it fits. 90
    // drops one to 78, while 22 needs two, as 34 is still too low.
    for (const auto c : { Case{ 90.0f, 78.0f }, Case{ 22.0f, 46.0f }, Case{ 60.0f, 60.0f } })
    {
        TrackerRig rig;
        rig.run(voiced(c.pitch), 7);
        EXPECT_EQ(rig.t.getState(), static_cast<int>(c.pitch));
        EXPECT_FLOAT_EQ(rig.t.targetPitchOut.load(), c.folded) << c.pitch;
    }
}

TEST(VoiceTrackerWatch, RangeWarningFromTheFourthFrameOutside)
{
    TrackerRig rig;
    rig.run(voiced(90.0f), 3);
    EXPECT_EQ(rig.t.rangeWarning.load(), 0);
    rig.run(voiced(90.0f));
    EXPECT_EQ(rig.t.rangeWarning.load(), 1);
    // One frame inside clears the warning at once, but the lowest and highest notes seen are kept,
    // as the last two checks show.
    rig.run(voiced(60.0f));
    EXPECT_EQ(rig.t.rangeWarning.load(), 0);
    rig.run(voiced(30.0f), 4);
    EXPECT_EQ(rig.t.rangeWarning.load(), -1);
    EXPECT_FLOAT_EQ(rig.t.seenLowNote.load(), 30.0f);
    EXPECT_FLOAT_EQ(rig.t.seenHighNote.load(), 90.0f);
}

TEST(VoiceTrackerWatch, FeedbackIsATooSteadyTooClearTone)
{
    struct Case
    {
        float clarity, wobble;
        bool flagged;
    };
    // Both signs are needed: a clear tone that wobbles by 0.2 semitones passes as a voice, and so
    // does a steady one of clarity 0.8. The run lasts just over a second, with the pitch changing
    // every second frame.
    for (const auto c : { Case{ 0.97f, 0.0f, true }, Case{ 0.97f, 0.2f, false }, Case{ 0.8f, 0.0f, false } })
    {
        TrackerRig rig;
        for (int i = 0; i < 6 + 400; ++i)
            rig.run(voiced(60.0f + ((i / 2) % 2 != 0 ? c.wobble : 0.0f), c.clarity));
        EXPECT_EQ(rig.t.steadyTone.load(), c.flagged) << c.clarity << " " << c.wobble;
        EXPECT_EQ(rig.t.feedbackNotice.load(), c.flagged);
        rig.begin(48.0);
        EXPECT_FALSE(rig.t.steadyTone.load());
    }
}

TEST(VoiceTrackerControl, ResetPauseAndMissingOutput)
{
    TrackerRig rig;
    rig.startNote60();
    // The request is a flag that the next frame acts on and clears. That frame is voiced, yet it
    // starts no note.
    rig.t.resetRequest = true;
    rig.run(voiced(60.0f));
    EXPECT_EQ(rig.take(), (Messages{ { 0x8F, 60, 0 }, kCentre }));
    EXPECT_EQ(rig.t.getState(), -1);
    EXPECT_FALSE(rig.t.resetRequest.load());

    TrackerRig paused;
    paused.startNote60();
    paused.t.trackerPaused = true;
    // 20 voiced frames would be ample for a new onset, so the lone release shows that pausing
    // blocks one.
    paused.run(voiced(60.0f), 20);
    EXPECT_EQ(paused.take(), (Messages{ { 0x8F, 60, 0 }, kCentre }));

    VoiceTracker bare;  // no output installed: frames are watched, nothing is played
    bare.processFrame(voiced(90.0f));
    for (int i = 0; i < 10; ++i)
        bare.processFrame(voiced(90.0f));
    EXPECT_EQ(bare.getState(), -1);
    EXPECT_EQ(bare.rangeWarning.load(), 1);
    // Nothing to check afterwards: with neither a note nor an output, the call just has to return.
    bare.releaseActiveNote(1024);
}

TEST(VoiceTrackerControl, MutedNotesStillBendAndTranspose)
{
    TrackerRig rig;
    // 60 + 12 - 2 = 70.
    rig.t.octaveShift = 1;
    rig.t.semitoneShift = -2;
    rig.run(voiced(60.0f), 6);
    EXPECT_EQ(rig.take(), (Messages{ kCentre, { 0x9F, 70, kVel } }));

    TrackerRig muted;
    muted.t.muteLiveNotes = true;
    muted.run(voiced(60.0f), 6);
    // Muting holds back the centring bend as well as the note-on, while the tracker still follows
    // the note.
    EXPECT_TRUE(muted.take().empty());
    EXPECT_EQ(muted.t.getState(), 60);
}

// ---- scale ---------------------------------------------------------------------------------

TEST(VoiceTrackerScale, SnapTable)
{
    struct Case
    {
        unsigned mask;
        int root;
        double x;
        int expected;
    };
    // Bit n stands for n semitones above the root: bits 0, 2, 4, 5, 7, 9 and 11.
    constexpr unsigned kMajor = 0xAB5;
    // An empty mask rounds to the nearest semitone, halves upwards. With a scale, a tie goes to
    // the lower note: 61.0 lies midway between 60 and 62 and gives 60, and with root 6 alone 60.0
    // lies midway between 54 and 66 and gives 54.
    for (const auto c : { Case{ 0, 0, 60.4, 60 }, Case{ 0, 0, 60.5, 61 }, Case{ kMajor, 0, 61.0, 60 },
                          Case{ kMajor, 0, 61.4, 62 }, Case{ kMajor, 2, 60.0, 59 }, Case{ kMajor, 2, 61.4, 61 },
                          Case{ 1, 0, 65.0, 60 }, Case{ 1, 6, 60.0, 54 }, Case{ 0xFFF, 0, 63.49, 63 } })
    {
        VoiceTracker t;
        t.tuneScaleMask = static_cast<std::uint16_t>(c.mask);
        t.tuneRoot = c.root;
        EXPECT_EQ(t.snapToScale(c.x), c.expected) << std::hex << c.mask << std::dec << " root " << c.root << " x " << c.x;
    }
}

TEST(VoiceTrackerScale, CaptureZoneWeight)
{
    struct Case
    {
        float flex;
        double d, weight;
    };
    // The rows fit a zone of 0.5 - 0.4 x flex semitones with full weight inside it, falling in a
    // straight line to 0 at twice that distance. For 0.5 the zone is 0.3, so 0.45 gives one half
    // and 0.6 nothing. The sign of the distance does not matter, and a flex of 2 acts as 1.
    for (const auto c : { Case{ 0.5f, 0.2, 1.0 }, Case{ 0.5f, -0.3, 1.0 }, Case{ 0.5f, 0.45, 0.5 }, Case{ 0.5f, 0.6, 0.0 },
                          Case{ 0.0f, 0.5, 1.0 }, Case{ 0.0f, -0.75, 0.5 }, Case{ 1.0f, 0.15, 0.5 }, Case{ 2.0f, 0.15, 0.5 } })
    {
        VoiceTracker t;
        t.flexAmount = c.flex;
        EXPECT_NEAR(t.correctionWeight(c.d), c.weight, 1e-6) << c.flex << " " << c.d;
    }
}

TEST(VoiceTrackerScale, StickyNearestKeepsItsNoteWithinAMargin)
{
    // One tracker serves all the steps, since each answer depends on the note held before; their
    // order matters.
    VoiceTracker t;
    t.tuneScaleMask = 0xAB5;
    // At 61.05, 62 is nearer by just 0.1 and 60 is kept; at 61.2 it is nearer by 0.4 and takes
    // over. The way back mirrors this: 60.95 keeps 62 and 60.8 returns to 60.
    const std::pair<double, int> steps[] = { { 60.9, 60 }, { 61.05, 60 }, { 61.2, 62 }, { 60.95, 62 }, { 60.8, 60 } };
    for (const auto& [x, expected] : steps)
        EXPECT_EQ(t.stickyNearest(x), expected) << x;
}

}  // namespace
}  // namespace tq
