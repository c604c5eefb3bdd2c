// The CAL page's cards: VOLUME applied from three takes, range takes evaluated from their
// histograms, progress, the guided flow, RESET, the engine's own run and the range log.

#include "CalibrationRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{
using testcal::Rig;

// Converts decibels to linear amplitude with 10^(dB / 20), so 0 dB gives 1 and -20 dB gives 0.1.
float level (float db) { return std::pow (10.0f, db / 20.0f); }

// VOLUME's three takes as if recorded: a level in dB each, the room take's peak given.
void setVolumeTakes (CalibrationSession& s, float room, float quiet, float loud, float roomPeak)
{
    auto& t = s.state.takes[0];
    // The room take holds a peak sample that differs from its levelDb: the tests pass a peak of
    // -55 dB beside a level of -60 dB.
    t[0].levels[0] = level (roomPeak);
    t[0].count = 1;
    const float dbs[] = { room, quiet, loud };
    for (int i = 0; i < 3; ++i)
    {
        // levelDb and done are written directly, so no tick or toggle is needed before the card is
        // applied.
        t[static_cast<size_t> (i)].levelDb = dbs[i];
        t[static_cast<size_t> (i)].done = true;
        if (i > 0)
            t[static_cast<size_t> (i)].count = 1;
    }
}

// Applies the VOLUME card to fixed takes and follows the result through the profile, the tracker,
// the displayed values and the tip.
TEST (CalibrationVolume, GatesLoudnessAndGainFromTheThreeLevels)
{
    // One row of settings and expected results. The second group of floats holds what the profile
    // must contain afterwards, in dB: start gate, stop gate, bottom of the loudness span and input
    // gain.
    struct Case
    {
        const char* what;
        float room, quiet;
        bool gainEnabled, linked, anchored;
        float on, off, bottom, gainDb;
    };
    // In the first row the start gate lies 8 dB under the quiet level (-30 to -38), the stop gate
    // 6 dB lower (-44) and the bottom 3 dB under quiet (-33). Linking raises the stop gate to the
    // start gate, and anchoring lowers the bottom to it. With quiet at -55, just 5 dB above the
    // room, the start gate falls midway at -57.5 and the stop gate 2 dB below that.
    const Case cases[] = {
        { "Auto-Gain on", -60, -30, false, false, false, -38, -44, -33, 999 },
        { "gate link", -60, -30, false, true, false, -38, -38, -33, 999 },
        { "quiet anchor", -60, -30, false, false, true, -38, -44, -38, 999 },
        { "quiet near the room", -60, -55, false, false, false, -57.5f, -59.5f, -58, 999 },
        // Gain 0, loud -10: the knob goes to +4 dB and every level moves up by 4.
        { "manual gain", -60, -30, true, false, false, -34, -40, -29, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new rig for each row keeps the gates, gain and gainSets count of one row out of the
        // next.
        Rig rig;
        rig.env.gainEnabled = c.gainEnabled;
        rig.env.linked = c.linked;
        rig.env.anchored = c.anchored;
        // The loud level is -10 dB in each row, so the manual gain of +4 brings it to -6 dB.
        setVolumeTakes (rig.session, c.room, c.quiet, -10.0f, -55.0f);
        rig.session.applyCalibrationCard (0);
        const auto& p = rig.profile;
        EXPECT_NEAR (p.gateOnDb, c.on, 1e-4f);
        EXPECT_NEAR (p.gateOffDb, c.off, 1e-4f);
        EXPECT_NEAR (p.loudFloorDb, c.bottom, 1e-4f);
        EXPECT_NEAR (p.inputGainDb, c.gainDb, 1e-4f);
        EXPECT_TRUE (p.haveLevels && p.haveChain);
        // The profile stores the gates in dB while the tracker compares linear amplitudes: -38 dB
        // becomes about 0.0126. The loudness floor stays in dB on both sides.
        EXPECT_NEAR (rig.tracker.gateOn.load(), level (c.on), 1e-6f);
        EXPECT_NEAR (rig.tracker.gateOff.load(), level (c.off), 1e-6f);
        EXPECT_FLOAT_EQ (rig.tracker.loudnessFloorDb.load(), c.bottom);
        EXPECT_FLOAT_EQ (rig.env.shownOn, c.on);
        EXPECT_FLOAT_EQ (rig.env.shownQuiet, c.bottom);
        // The gain control may be moved once when manual gain is on, and must not be touched
        // otherwise.
        EXPECT_EQ (rig.env.gainSets, c.gainEnabled ? 1 : 0);
        EXPECT_EQ (rig.env.tipTitle, "Gates set from your voice");
    }
}

TEST (CalibrationVolume, TipTextRoundsToWholeDecibels)
{
    Rig rig;
    setVolumeTakes (rig.session, -60, -30, -10, -55);
    rig.session.applyCalibrationCard (0);
    EXPECT_EQ (rig.env.tipText, "Note starts at -38 dB, stops at -44 dB. Expression spans -33 to 0 dB.");
}

// A histogram for one side: counts per note.
void fill (CalibrationSession& s, int side, std::initializer_list<std::pair<int, int>> counts)
{
    // Clears and refills one side. The other side's histogram, the picked notes and the refusal
    // text stay as they were, so a test can evaluate the two sides in turn.
    auto& h = s.state.rangeHistogram[static_cast<size_t> (side)];
    h.fill (0);
    for (const auto& [note, count] : counts)
        h[static_cast<size_t> (note)] = count;
}

TEST (CalibrationRange, EvaluationPicksHeldNotesAndRefusesBadTakes)
{
    Rig rig;
    auto& s = rig.session;
    // Silent.
    fill (s, 0, {});
    s.evaluateRangeTake (0);
    EXPECT_EQ (s.state.rangeRefusal, "no pitch heard - sing during the countdown");
    // -1 stands for no picked note, since 0 is a valid histogram index.
    EXPECT_EQ (s.state.pickedNote[0], -1);
    // Scattered: enough frames but nothing held.
    fill (s, 1, { { 60, 4 }, { 64, 4 }, { 68, 4 } });
    // Twelve counts are enough to rule out silence, but no note has more than 4 of them, so the
    // take gets a different refusal from the silent one.
    s.evaluateRangeTake (1);
    EXPECT_EQ (s.state.rangeRefusal, "hold the high note steadier");

    // A glide from 40 to 60 that holds 45: the pick walks down to the lowest well-held note.
    std::initializer_list<std::pair<int, int>> glide = { { 40, 1 }, { 41, 1 }, { 42, 4 }, { 43, 2 }, { 44, 5 }, { 45, 30 },
                                                         { 46, 2 }, { 50, 1 }, { 55, 1 }, { 60, 1 } };
    fill (s, 0, glide);
    s.evaluateRangeTake (0);
    // The refusal left by the scattered take must be gone: each evaluation replaces the text of
    // the one before.
    EXPECT_TRUE (s.state.rangeRefusal.isEmpty());
    // Note 42 has 4 counts and misses the threshold of 5, so the pick does not go further down
    // than 44.
    EXPECT_EQ (s.state.pickedNote[0], 44);  // the only note below 45 with max(3, 30 / 6) counts
}

TEST (CalibrationRange, WalkStopsAtFourEmptyNotes)
{
    Rig rig;
    auto& s = rig.session;
    // From 50 the walk accepts 49, whose 5 counts pass max(3, 20 / 6) = 3. Notes 48 to 45 are then
    // empty, four in a row, so the 9 counts at 44 are never reached.
    fill (s, 0, { { 50, 20 }, { 49, 5 }, { 44, 9 } });
    s.evaluateRangeTake (0);
    EXPECT_EQ (s.state.pickedNote[0], 49);
    // With the lower group at 45 there are three empty notes, 48 to 46, and the walk crosses them.
    fill (s, 0, { { 50, 20 }, { 49, 5 }, { 45, 9 } });
    s.evaluateRangeTake (0);
    EXPECT_EQ (s.state.pickedNote[0], 45);
}

TEST (CalibrationRange, BothTakesGiveTheRangeOrTheSameNoteRefusal)
{
    Rig rig;
    auto& s = rig.session;
    fill (s, 0, { { 50, 20 } });
    s.evaluateRangeTake (0);
    // Two semitones apart still counts as the same note. The 53 used further down, three above the
    // low note, is the smallest distance shown to pass.
    fill (s, 1, { { 52, 20 } });
    s.evaluateRangeTake (1);
    EXPECT_EQ (s.state.rangeRefusal, "both notes were the same - redo the high one");
    // The refused pair must not leave a usable range behind, although each side held its note for
    // 20 counts.
    EXPECT_FALSE (s.state.hasPickedRange());

    fill (s, 1, { { 53, 20 } });
    s.evaluateRangeTake (1);
    EXPECT_TRUE (s.state.rangeRefusal.isEmpty());
    EXPECT_FLOAT_EQ (s.state.pickedLow, 50.0f);
    EXPECT_FLOAT_EQ (s.state.pickedHigh, 53.0f);
    s.applyCalibrationCard (1);
    // The applied range is wider than the sung one: 3 semitones below the low note (50 to 47) and
    // 5 above the high one (53 to 58).
    EXPECT_FLOAT_EQ (rig.profile.pitchLoNote, 47.0f);
    EXPECT_FLOAT_EQ (rig.profile.pitchHiNote, 58.0f);
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeHigh.load(), 58.0f);
    // The octave in a note name is the note number divided by 12, so 47 is B3, 58 is A#4 and 60 is
    // C5.
    EXPECT_EQ (rig.env.tipText, "Notes outside B3 to A#4 are now treated as octave errors rather than notes.");
}

TEST (CalibrationRange, TickFillsTheHistogramAndEndsTheTake)
{
    Rig rig;
    auto& s = rig.session;
    rig.startTake (1);
    ASSERT_EQ (s.state.recordingCard, 1);
    EXPECT_TRUE (rig.env.trackerOn);
    EXPECT_EQ (s.state.rangeCountdown, 150);
    bool ended = false;
    // The countdown of 150 ticks bounds the loop, so a take that fails to end by itself fails the
    // test instead of hanging it.
    for (int i = 0; i < 150 && ! ended; ++i)
    {
        // The notes are stored again before every tick because a tick consumes them and sets
        // seenLowNote back to 0.
        rig.tracker.seenLowNote.store (59.6f);
        rig.tracker.seenHighNote.store (62.4f);
        ended = s.tick (0.2f);
        if (i == 0)
        {
            // Both seen notes are rounded to the nearest semitone and counted: 59.6 goes to 60 and
            // 62.4 to 62. The range bar keeps the unrounded 59.6.
            EXPECT_EQ (s.state.rangeHistogram[0][59], 0);
            EXPECT_EQ (s.state.rangeHistogram[0][60], 1);
            EXPECT_EQ (s.state.rangeHistogram[0][62], 1);
            EXPECT_EQ (s.state.rangeHistogram[0][63], 0);
            EXPECT_FLOAT_EQ (s.state.rangeBar.load(), 59.6f);
            EXPECT_FLOAT_EQ (rig.tracker.seenLowNote.load(), 0.0f);
        }
    }
    EXPECT_TRUE (ended);
    EXPECT_EQ (s.state.recordingCard, -1);
    // Notes 60 and 62 gain a count on the same ticks; the low side settles on the lower of the
    // two.
    EXPECT_EQ (s.state.pickedNote[0], 60);
    EXPECT_TRUE (s.state.takes[1][0].done);
    EXPECT_EQ (s.state.takes[1][0].text, "C5   262 Hz");
    EXPECT_EQ (s.state.activeStep[1], 1);
    EXPECT_FALSE (rig.env.trackerOn);
    EXPECT_EQ (s.state.takes[1][0].count, 110);  // the window keeps the last 110 levels
}

TEST (CalibrationRange, SilentTakeIsRefusedAndLogged)
{
    Rig rig;
    auto& s = rig.session;
    rig.startTake (1);
    for (int i = 0; i < 3; ++i)
        s.tick (0.0f);
    // Toggling the step that is recording ends the take before its countdown runs out, and it is
    // evaluated at once.
    s.toggleCalibrationTake (0);
    EXPECT_EQ (rig.env.tipTitle, "Take not usable - no pitch heard - sing during the countdown");
    EXPECT_EQ (s.state.takes[1][0].text, "no pitch heard - sing during the countdown");
    EXPECT_LT (s.getCalibrationProgress (1), 1.0f);
    // done means that a take was recorded, not that it was usable, so a refused take sets it as
    // well.
    EXPECT_TRUE (s.state.takes[1][0].done);

    juce::MemoryBlock bytes;
    // Reading raw bytes lets the line endings be checked exactly as they were written.
    ASSERT_TRUE (rig.logFile().loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("\r\n--- glide "));
    // ticks= prints the number of stored pitches, which is why three ticks without a pitch give 0.
    EXPECT_TRUE (text.contains ("   ticks=0   frames=0   picked=0.0..0.0\r\n  REFUSED: no pitch heard - sing during the countdown\r\n  seq:\r\n"));
    // Once each CR LF pair is removed, any newline left over would be a bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST (CalibrationRange, LogEntryListsTheSequenceAndEachSidesNotes)
{
    Rig rig;
    auto& s = rig.session.state;
    // The count decides how many entries of pitchSequence are listed. They are rounded to whole
    // notes, so 44.6 and 45.2 both appear as 45.
    s.pitchSequenceCount = 3;
    s.pitchSequence[0] = 44.6f;
    s.pitchSequence[1] = 45.2f;
    s.pitchSequence[2] = 46.0f;
    s.rangeFrames = 24;
    s.pickedLow = 45.0f;
    s.pickedHigh = 69.0f;
    s.rangeHistogram[0][45] = 20;
    s.rangeHistogram[0][46] = 4;
    s.rangeHistogram[1][69] = 7;
    // juce::Time counts months from 0, so the 0 here is January.
    const auto entry = rig.session.pitchCalibLogEntry (juce::Time (2026, 0, 5, 9, 7, 3));
    EXPECT_EQ (entry, "\r\n--- glide 5 Jan 2026 9:07:03   ticks=3   frames=24   picked=45.0..69.0\r\n"
                      "  seq: 45 45 46\r\n"
                      "  [LOW]\r\n    A3 (110 Hz)  20\r\n    A#3 (117 Hz)  4\r\n"
                      "  [HIGH]\r\n    A5 (440 Hz)  7\r\n");
}

TEST (CalibrationTakes, LevelAndTextOfATake)
{
    Rig rig;
    auto& s = rig.session;
    EXPECT_EQ (s.describeTake (0, 1), "no signal");
    // An empty take reads -100 dB, lower than the -90 dB given for a take that recorded pure
    // silence.
    EXPECT_FLOAT_EQ (s.takeLevelDb (0, 1), -100.0f);
    auto& room = s.state.takes[0][0];
    room.append (0.1f);
    room.append (0.001f);
    auto& quiet = s.state.takes[0][1];
    quiet.append (0.01f);
    quiet.append (0.1f);
    // The room take is averaged: (0.1 + 0.001) / 2 = 0.0505.
    EXPECT_EQ (s.describeTake (0, 0), "room -25.9 dB");  // mean 0.0505
    // The quiet take uses its loudest level, 0.1, where an average of 0.055 would give about -25
    // dB.
    EXPECT_EQ (s.describeTake (0, 1), "quiet -20.0 dB");  // peak
    EXPECT_EQ (s.describeTake (2, 0), "no signal");
    auto& silentTake = s.state.takes[0][2];
    silentTake.append (0.0f);
    EXPECT_EQ (s.describeTake (0, 2), "loud -90.0 dB");
}

// ---- progress and the guided flow ---------------------------------------------------------

void recordVolumeStep (Rig& rig, int step, float lvl)
{
    // The first toggle starts the take and the second ends it, so no take may be running on entry.
    // The step belongs to whichever card is current, which has to be VOLUME.
    rig.session.toggleCalibrationTake (step);
    for (int i = 0; i < 20; ++i)
        rig.session.tick (lvl);
    rig.session.toggleCalibrationTake (step);
}

TEST (CalibrationGuided, WalksTheCardsAndARedoneCardStays)
{
    Rig rig;
    auto& s = rig.session;
    s.syncCalibrationFromProfile();
    EXPECT_EQ (s.state.currentCard, 0);
    s.toggleGuidedSetup();
    EXPECT_TRUE (s.state.guided);
    EXPECT_EQ (rig.env.guidedCaption, "EXIT");

    recordVolumeStep (rig, 0, 0.001f);
    // Each finished step is worth a third of the card.
    EXPECT_NEAR (s.getCalibrationProgress (0), 1.0f / 3.0f, 1e-6f);
    recordVolumeStep (rig, 1, 0.03f);
    EXPECT_EQ (s.state.activeStep[0], 2);
    recordVolumeStep (rig, 2, 0.3f);
    // In the guided flow the third take applies the card without a call to applyCalibrationCard,
    // then saves the profile and moves on to PITCH.
    EXPECT_TRUE (rig.profile.haveLevels);
    EXPECT_EQ (s.state.currentCard, 1);
    EXPECT_TRUE (rig.currentFile().existsAsFile());
    // Each take turns the tracker on and off once, so three takes must leave the two counts equal.
    EXPECT_EQ (rig.env.trackerStarts, 3);
    EXPECT_EQ (rig.env.trackerStops, 3);

    // Back on VOLUME, a redone step is applied again but the card stays.
    s.state.currentCard = 0;
    // redoStep starts recording straight away, so the single toggle below ends the take.
    s.redoStep (1);
    for (int i = 0; i < 20; ++i)
        s.tick (0.05f);
    s.toggleCalibrationTake (1);
    EXPECT_EQ (s.state.currentCard, 0);
    EXPECT_NEAR (rig.profile.quietPeakDb, takeDb (0.05f), 1e-4f);

    // The factory voice completes PITCH; VOWELS is complete with all vowels measured.
    s.chooseProfile (1, {});
    EXPECT_GE (s.getCalibrationProgress (1), 1.0f);
    EXPECT_GE (s.getCalibrationProgress (2), 1.0f);
    EXPECT_LT (s.getCalibrationProgress (0), 1.0f) << "a factory voice carries no levels";
}

TEST (CalibrationGuided, LastCardEndsTheSetup)
{
    Rig rig;
    auto& s = rig.session;
    // The factory voice already completes PITCH and VOWELS, which leaves VOLUME as the last open
    // card.
    rig.profile = makeFactoryVoiceProfile (2);
    s.syncCalibrationFromProfile();
    ASSERT_EQ (s.state.currentCard, 0);
    s.toggleGuidedSetup();
    recordVolumeStep (rig, 0, 0.001f);
    recordVolumeStep (rig, 1, 0.03f);
    recordVolumeStep (rig, 2, 0.3f);
    EXPECT_EQ (s.state.currentCard, -1);
    EXPECT_FALSE (s.state.guided);
    EXPECT_EQ (rig.env.guidedCaption, "START GUIDED SETUP");
    EXPECT_EQ (rig.env.tipTitle, "Setup complete");
}

TEST (CalibrationGuided, ProgressRules)
{
    Rig rig;
    auto& s = rig.session;
    EXPECT_FLOAT_EQ (s.getCalibrationProgress (1), 0.0f);
    // One of the two range notes gives 0.4 rather than a half.
    s.state.pickedNote[0] = 45;
    EXPECT_FLOAT_EQ (s.getCalibrationProgress (1), 0.4f);
    s.state.holds[3].done = true;
    EXPECT_FLOAT_EQ (s.getCalibrationProgress (2), 0.1f);
    rig.profile.vowels[0].registers[0] = { {}, 200.0f, 1 };
    rig.profile.vowels[0].registers[1] = { {}, 300.0f, 1 };
    rig.profile.vowels[1].registers[1] = { {}, 300.0f, 1 };
    // Three measured registers at 0.1 each make 0.3; the hold marked done earlier is not added on
    // top.
    EXPECT_FLOAT_EQ (s.getCalibrationProgress (2), 0.3f);
    // Stored levels complete VOLUME even though no take was recorded in this session.
    rig.profile.haveLevels = true;
    EXPECT_FLOAT_EQ (s.getCalibrationProgress (0), 1.0f);
}

TEST (CalibrationGuided, SyncRebuildsTheCardsFromTheProfile)
{
    Rig rig;
    auto& s = rig.session;
    rig.profile = makeFactoryVoiceProfile (1);
    rig.profile.haveLevels = true;
    rig.profile.noiseFloorDb = -61.2f;
    rig.profile.quietPeakDb = -34.0f;
    rig.profile.loudPeakDb = -12.5f;
    s.state.guided = true;
    s.syncCalibrationFromProfile();
    // With no card left to do, the sync selects none and also ends a guided setup that was still
    // on.
    EXPECT_EQ (s.state.currentCard, -1);
    EXPECT_FALSE (s.state.guided);
    EXPECT_EQ (s.state.takes[0][0].text, "-61 dB");
    EXPECT_EQ (s.state.takes[1][1].text, "C6");
    EXPECT_EQ (s.state.pickedNote[0], 38);
    EXPECT_TRUE (s.state.holds[9].done);
}

TEST (CalibrationReset, ClearsEverythingButTheLibrary)
{
    Rig rig;
    auto& s = rig.session;
    // The saved copy has to exist first, or the library check at the end would prove nothing.
    ASSERT_TRUE (saveVoiceProfileAs (rig.profile, "Saved"));
    rig.profile = makeFactoryVoiceProfile (3);
    s.syncCalibrationFromProfile();
    s.state.guided = true;
    s.state.currentCard = 0;
    // The reset arrives in the middle of a take, so it must also stop the recording and release
    // the tracker.
    s.toggleCalibrationTake (0);
    s.tick (0.2f);
    s.clearCalibration();
    EXPECT_EQ (s.state.recordingCard, -1);
    EXPECT_EQ (s.state.takes[0][0].count, 0);
    EXPECT_EQ (s.state.pickedNote[0], -1);
    EXPECT_FALSE (s.state.holds[0].done);
    EXPECT_EQ (s.state.currentCard, -1);
    EXPECT_FALSE (s.state.guided);
    EXPECT_TRUE (rig.profile.name.isEmpty());
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeLow.load(), 36.0f);
    EXPECT_FALSE (rig.env.trackerOn);
    EXPECT_EQ (rig.env.tipTitle, "Calibration cleared");
    VoiceProfile current;
    // The current profile file is rewritten with the cleared profile, so the old voice cannot
    // return from it.
    ASSERT_TRUE (readVoiceProfileFile (rig.currentFile(), current));
    EXPECT_TRUE (current.name.isEmpty());
    EXPECT_EQ (listVoiceProfiles(), juce::StringArray ({ "Saved" }));
}

TEST (CalibrationEngineRun, StartsCancelsAndHandsOverItsProfile)
{
    Rig rig;
    auto& s = rig.session;
    s.toggleEngineCalibration();
    EXPECT_TRUE (s.isEngineCalibrationRunning());
    EXPECT_TRUE (rig.env.trackerOn);
    EXPECT_EQ (rig.env.monitors, 1);
    // Asking for the result too early must neither hand over a profile nor stop the run.
    EXPECT_FALSE (s.takeEngineCalibrationResult()) << "a running run is left alone";
    EXPECT_TRUE (s.isEngineCalibrationRunning());
    s.toggleEngineCalibration();
    EXPECT_FALSE (s.isEngineCalibrationRunning());
    EXPECT_FALSE (rig.env.trackerOn);

    s.toggleEngineCalibration();
    // The test plays the engine's part: it fills in the profile and state, then sets finished last
    // to announce them. The name is cleared to show that an unnamed result becomes "My Voice".
    rig.run.profile = makeFactoryVoiceProfile (4);
    rig.run.profile.name.clear();
    rig.run.state.store (3);
    rig.run.finished.store (true);
    EXPECT_TRUE (s.takeEngineCalibrationResult());
    EXPECT_EQ (rig.profile.name, "My Voice");
    EXPECT_FLOAT_EQ (rig.tracker.pitchRangeHigh.load(), 89.0f);
    EXPECT_FALSE (rig.env.trackerOn);
    EXPECT_TRUE (rig.currentFile().existsAsFile());
    // A result is handed over once; a second request finds nothing.
    EXPECT_FALSE (s.takeEngineCalibrationResult());
}

TEST (CalibrationBox, FactoryAfterCalibrationKeepsTheChainButDropsTheShapes)
{
    Rig rig;
    auto& s = rig.session;
    rig.env.gainEnabled = true;
    rig.recorder.gainDb.store (5.0f);
    // The live gate and gain are set on the tracker and recorder rather than in the profile, so
    // the checks below show that choosing a factory voice leaves them alone.
    rig.tracker.gateOn.store (0.1f);
    for (int v = 0; v < 5; ++v)
    {
        testcal::measure (rig.profile, v, 300.0f + 50.0f * v, 900.0f + 200.0f * v);
        // One shape per vowel gives the analyser five templates, the starting point for seeing
        // them dropped.
        rig.profile.vowels[v].registers[0] = { { 1.0f }, 150.0f, 1 };
    }
    applyVoiceProfile (rig.target());
    ASSERT_EQ (rig.recorder.getAnalyser().vowelTemplates().count, 5);
    s.chooseProfile (1, {});
    EXPECT_EQ (rig.profile.name, "Adult male");
    EXPECT_EQ (rig.recorder.getAnalyser().vowelTemplates().count, 0);
    EXPECT_FLOAT_EQ (rig.tracker.gateOn.load(), 0.1f);
    // The linear gate of 0.1 is displayed as 20 * log10(0.1) = -20 dB.
    EXPECT_NEAR (rig.env.shownOn, -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ (rig.env.shownGain, 5.0f);
    // The centre is placed within 270 to 730 Hz widened by 1.12 at each end, about 241 to 818 Hz.
    EXPECT_FLOAT_EQ (rig.tracker.vowelCentreF1[0].load(), logRatio01 (300.0f, 270.0f / 1.12f, 730.0f * 1.12f));
    EXPECT_EQ (rig.env.profileChanges, 1);
}

} // namespace
} // namespace tq
