// Recorded takes drained into the sketch by the editor's timer steps, with the processor's
// block driven like a host: notes cleaned up and written into the main sequence or the pattern
// shown, one undo per recording pass, the 48-note tick bound, the roll hints, the raw ghost
// of voice takes, and an eleven-minute take.

#include "EditorTakeDrainFixture.h"

#include "pianoroll/commands/TakeCleanUp.h"
#include "voice/engine/RecordSimplify.h"

#include <set>

namespace tq
{
namespace
{

using test::TakeDrainTest;
using test::kSpb;
using test::sampleOf;

// A note on channel 2 whose bend glides up two semitones in small steps and holds.
void scheduleGlidingNote (test::RecordRig& rig, int pitch, double startBeat, double lengthBeats)
{
    // Events are scheduled at absolute sample positions, so a whole performance can be laid out
    // before the rig runs.
    const auto start = sampleOf (startBeat);
    rig.at (start, juce::MidiMessage::noteOn (2, pitch, static_cast<juce::uint8> (100)));
    constexpr int steps = 40;
    for (int i = 1; i <= steps; ++i)
    {
        const double semis = 2.0 * i / steps;
        // The glide takes the first 60 percent of the note in steps of 0.05 semitones. For a
        // length of 2 beats the last bend comes 1.2 beats in, and the pitch then holds for 0.8
        // beats. So many evenly spaced points give the clean-up something to remove.
        rig.at (start + sampleOf (lengthBeats * 0.6 * i / steps), juce::MidiMessage::pitchWheel (2, test::RecordRig::bendFor (semis)));
    }
    rig.at (start + sampleOf (lengthBeats), juce::MidiMessage::noteOff (2, pitch));
}

TEST_F (TakeDrainTest, NotesOfAPassArriveCleanedUpInTheMainSequenceOrThePatternShown)
{
    for (const bool bound : { false, true })
    {
        SCOPED_TRACE (bound ? "pattern shown" : "main sequence");
        open (true);
        NoteSequence* target = &rig->p.mainSequence;
        if (bound)
        {
            auto& pattern = rig->p.patternList.addPattern ("Verse", 16.0);
            // Showing the pattern before anything is recorded makes it the target of the drain.
            editor->selectPatternForEditing (pattern.id, 0.0);
            target = pattern.sequence;
        }

        // The same performance into a second processor gives the raw notes to clean up directly.
        test::RecordRig reference (true);
        for (auto* r : { rig.get(), &reference })
        {
            scheduleGlidingNote (*r, 60, 0.5, 2.0);
            // Starts after the first note has ended at beat 2.5, so both can use channel 2 without
            // overlapping.
            scheduleGlidingNote (*r, 67, 3.0, 1.5);
        }
        runAndTick (sampleOf (5.0));
        // The same length and block size as the drained run, so that both processors see the
        // performance cut up alike. The last note ends at beat 4.5, inside the 5 beats.
        reference.runFor (sampleOf (5.0), 512);
        auto expected = reference.popNotes();
        ASSERT_EQ (expected.size(), 2u);

        const auto notes = target->getNotes();
        ASSERT_EQ (notes.size(), 2u);
        if (bound)
        {
            EXPECT_EQ (rig->p.mainSequence.getNumNotes(), 0);
        }
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto rawPoints = expected[i].PP.size();
            // The strengths 1.0 and 0.75 equal the defaults that SetUp() applies, so this direct
            // call and the drain should reduce the curve identically.
            RecordSimplify (expected[i], false, kSimplifyMusical, 0.25, 1.0, 0.75, false);
            // Without a real reduction, the comparison below would also pass for a drain that left
            // the notes raw.
            EXPECT_LT (expected[i].PP.size(), rawPoints) << "the glide is reduced";
            const auto& got = notes[i];
            EXPECT_EQ (got.nn, expected[i].nn);
            EXPECT_DOUBLE_EQ (got.start, expected[i].start);
            EXPECT_DOUBLE_EQ (got.len, expected[i].len);
            ASSERT_EQ (got.PP.size(), expected[i].PP.size());
            for (size_t k = 0; k < got.PP.size(); ++k)
            {
                EXPECT_DOUBLE_EQ (got.PP[k].t, expected[i].PP[k].t);
                EXPECT_DOUBLE_EQ (got.PP[k].p, expected[i].PP[k].p);
            }
            EXPECT_EQ (got.curvesChanged, 0) << "the reducer ran once";
        }
    }
}

TEST_F (TakeDrainTest, OneUndoRemovesTheWholePassAndKeepsTheEarlierHistory)
{
    open (false);
    auto& main = rig->p.mainSequence;
    const int laneId = main.addCCLane (1, "Mod");
    rig->p.setLaneRouting ({ { 1, 1, laneId } });
    // Gives the earlier edit its own undo step, which the last undo() of the test has to find
    // intact.
    main.pushUndo();
    main.addNote (40, 0.0, 1.0);  // an edit made before recording

    constexpr int played = 120;
    for (int i = 0; i < played; ++i)
    {
        // Notes start a quarter beat apart and last half of that. The last starts at beat 29.75,
        // so the 31 beats run below hold the whole pass.
        rig->at (sampleOf (0.25 * i), juce::MidiMessage::noteOn (1, 50 + i % 40, 0.8f));
        rig->at (sampleOf (0.25 * i + 0.125), juce::MidiMessage::noteOff (1, 50 + i % 40));
        rig->at (sampleOf (0.25 * i) + 5, juce::MidiMessage::controllerEvent (1, 1, i % 100));
    }
    const int ticks = runAndTick (sampleOf (0.25 * played + 1.0));
    // Each tick adds its notes separately, at about 930 ticks for 31 beats, yet all of them must
    // share one undo step.
    EXPECT_GT (ticks, 100) << "the pass spans many ticks";
    // Stopping the host ends the pass. The ticks that follow give commitControllerTakeIfEnded()
    // the chance to close the controller take.
    rig->host.playing = false;
    runAndTick (sampleOf (6.0));  // the pass and the controller take end
    ASSERT_EQ (main.getNumNotes(), played + 1);
    ASSERT_FALSE (editor->takeDrain.cc.ccTakeActive);
    // The lane must hold points here, or finding it empty after the undo would prove nothing.
    ASSERT_FALSE (main.getCCLanes()[0].points.empty());

    // A second pass: recording starts again.
    rig->host.playing = true;
    for (int i = 0; i < 3; ++i)
    {
        // Placed relative to the current position, because the rig has already run through the
        // first pass.
        rig->at (rig->position + sampleOf (0.5 * i), juce::MidiMessage::noteOn (1, 80 + i, 0.8f));
        rig->at (rig->position + sampleOf (0.5 * i + 0.25), juce::MidiMessage::noteOff (1, 80 + i));
    }
    runAndTick (sampleOf (2.0));
    // 120 notes of the first pass, 3 of the second and the one added by hand make 124.
    ASSERT_EQ (main.getNumNotes(), played + 4);

    // The host is still playing, so undo has to work on a pass that has not been stopped.
    main.undo();
    EXPECT_EQ (main.getNumNotes(), played + 1) << "one undo removes the second pass only";
    main.undo();
    ASSERT_EQ (main.getNumNotes(), 1) << "one undo removes every note of the first pass";
    EXPECT_EQ (main.getNotes()[0].nn, 40);
    EXPECT_TRUE (main.getCCLanes()[0].points.empty()) << "and its controller take";
    main.undo();
    EXPECT_EQ (main.getNumNotes(), 0) << "the edit before recording is still in the history";
}

TEST_F (TakeDrainTest, ATickDrainsAtMost48NotesAndEveryNoteArrivesOnce)
{
    open (false);
    constexpr int played = 200;  // more than four ticks drain, less than the ring holds
    for (int i = 0; i < played; ++i)
    {
        // Notes start 0.0625 beats (1500 samples) apart and last 64 samples. Pitches repeat after
        // 60 notes, but no two notes share a start.
        rig->at (sampleOf (0.0625 * i), juce::MidiMessage::noteOn (1, 30 + i % 60, 0.8f));
        rig->at (sampleOf (0.0625 * i) + 64, juce::MidiMessage::noteOff (1, 30 + i % 60));
    }
    // Runs the processor without ticking the editor, so all 200 notes wait in the ring for the
    // loop below.
    rig->runFor (sampleOf (0.0625 * played + 0.5), 512);

    std::vector<int> perTick;
    // The drain returns how many notes it took, and 0 ends the loop. 200 notes come out as four
    // full ticks of 48 (192) and one of 8.
    while (const int n = editor->drainRecordedTakes())
        perTick.push_back (n);
    EXPECT_EQ (perTick, (std::vector<int> { 48, 48, 48, 48, 8 }));

    std::set<std::pair<double, int>> seen;
    // insert() reports false for a start and pitch already seen, which catches doubled notes; the
    // size check afterwards catches lost ones.
    for (const auto& n : rig->p.mainSequence.getNotes())
        EXPECT_TRUE (seen.insert ({ n.start, n.nn }).second) << "note at " << n.start << " twice";
    EXPECT_EQ (seen.size(), static_cast<size_t> (played));
}

TEST_F (TakeDrainTest, TheEditorTickDrainsFromItsSecondTick)
{
    open (false);
    // Stops the editor's own ticking so that the runTick() calls below are the ones that drain.
    editor->stopTicking();
    // 60 notes exceed the limit of 48 a tick, so they need two draining ticks: 48, then the other
    // 12.
    for (int i = 0; i < 60; ++i)
    {
        rig->at (sampleOf (0.125 * i), juce::MidiMessage::noteOn (1, 40 + i % 40, 0.8f));
        rig->at (sampleOf (0.125 * i) + 64, juce::MidiMessage::noteOff (1, 40 + i % 40));
    }
    rig->runFor (sampleOf (0.125 * 60 + 0.5), 512);

    editor->runTick();
    EXPECT_EQ (rig->p.mainSequence.getNumNotes(), 0) << "the first tick stops before the drain";
    editor->runTick();
    EXPECT_EQ (rig->p.mainSequence.getNumNotes(), 48);
    editor->runTick();
    EXPECT_EQ (rig->p.mainSequence.getNumNotes(), 60);
}

TEST_F (TakeDrainTest, AnElevenMinuteTakeArrivesCompleteWithoutTheDrainFallingBehind)
{
    open (false);
    auto& main = rig->p.mainSequence;
    const int laneId = main.addCCLane (74, "Brightness");
    rig->p.setLaneRouting ({ { 74, 1, laneId } });

    constexpr int beats = 11 * 60 * 2;  // eleven minutes at 120 bpm
    // At 24000 samples a beat this is 6000 samples, longer than a block of 512, so a block holds
    // at most one quarter-beat position.
    constexpr std::int64_t quarter = static_cast<std::int64_t> (kSpb / 4);
    // Every beat a note of half a beat; every quarter beat a new controller value.
    const auto input = [] (std::int64_t start, int n, juce::MidiBuffer& m)
    {
        // Rounds up to the first quarter-beat position at or after the block's start: start 0
        // gives q = 0, start 512 gives q = 1. A position on a block boundary is therefore sent
        // once, by the block that begins there.
        for (auto q = (start + quarter - 1) / quarter; q * quarter < start + n; ++q)
        {
            const auto beat = static_cast<int> (q / 4);
            // Input stops after the last beat, which leaves the final beat of the run free for the
            // drain to catch up.
            if (beat >= beats)
                return;
            const int at = static_cast<int> (q * quarter - start);
            if (q % 4 == 0)
                m.addEvent (juce::MidiMessage::noteOn (1, 36 + beat % 48, 0.8f), at);
            if (q % 4 == 2)
                m.addEvent (juce::MidiMessage::noteOff (1, 36 + beat % 48), at);
            // Even positions send 20 to 26 and odd ones 100, so neighbouring values always differ
            // and no event repeats the one before it.
            m.addEvent (juce::MidiMessage::controllerEvent (1, 74, q % 2 == 0 ? 20 + static_cast<int> (q % 7) : 100), at);
        }
    };
    const int events = beats * 4;

    int most = 0;
    // 1321 beats at 30 ticks a beat come to about 39630 ticks. The callback keeps the largest
    // number of notes that one tick drained.
    const int ticks = runAndTick (sampleOf (beats + 1.0), [&most] (int drained) { most = std::max (most, drained); }, input);
    EXPECT_GT (ticks, 39000);
    // Strictly below the limit, because a tick that took the full number could have left notes
    // waiting. Here a note comes about every 30 ticks.
    EXPECT_LT (most, kMaxDrainedNotesPerTick) << "no tick had a backlog";
    EXPECT_EQ (main.getNumNotes(), beats);

    // The host has not stopped, so the controller take is still open: the points counted next were
    // written while recording, not when the take was committed.
    ASSERT_TRUE (editor->takeDrain.cc.ccTakeActive);
    EXPECT_EQ (static_cast<int> (main.getCCLaneForEdit (laneId)->points.size()), events) << "every lane event arrived live";
}

// ---- roll hints -----------------------------------------------------------------------------------

struct RunawayCase
{
    // Also becomes the test's name suffix through the generator below, so it has to be unique and
    // made of letters, digits or underscores.
    const char* name;
    // How far the count of pushed notes goes up between the two checks.
    int rise;
    double elapsedMs;
    const char* hint;  // empty: none
};

class RunawayHint : public TakeDrainTest, public ::testing::WithParamInterface<RunawayCase>
{
};

TEST_P (RunawayHint, RiseIsMeasuredPerSecond)
{
    const auto& c = GetParam();
    open (false);
    editor->drainRecordedTakes();  // the first check only stores the time and count
    // Raises the counter alone. No notes are queued, so the hint can come from nothing but the
    // rate.
    rig->p.notePushAttempts.fetch_add (c.rise);
    clock.advance (c.elapsedMs);
    editor->drainRecordedTakes();
    EXPECT_EQ (editor->roll.hintText, juce::String (c.hint));
}

// The rate is the rise divided by the elapsed seconds, and the hint needs more than 60. 400 in 5
// seconds is 80 and warns, 250 in 5 seconds is 50 and does not, and exactly 60 stays quiet. Before
// a full second has passed nothing is reported, not even for a rise of 500.
INSTANTIATE_TEST_SUITE_P (Cases, RunawayHint,
                          ::testing::Values (RunawayCase { "AboveSixtyInOneSecond", 61, 1000.0, "Recorder emitted 61 notes/s - runaway capture, stop recording" },
                                             RunawayCase { "SixtyInOneSecond", 60, 1000.0, "" },
                                             RunawayCase { "StallOfFiveSecondsWithNormalPlaying", 250, 5000.0, "" },
                                             RunawayCase { "StallWithARealRunaway", 400, 5000.0, "Recorder emitted 80 notes/s - runaway capture, stop recording" },
                                             RunawayCase { "BeforeASecondPassed", 500, 900.0, "" }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (TakeDrainTexts, HeldAtStartNamesTheNoteWithMiddleCAsC4AndTheChannel)
{
    const struct
    {
        // Pitch and channel packed into one number: pitch + 256 * channel. Pitch 60 on channel 3
        // is 828.
        int value;
        const char* text;
    } cases[] = {
        { 60 + 256 * 3, "Recording started with C5 held (ch 3)" },
        { 61 + 256 * 16, "Recording started with C#5 held (ch 16)" },
        { 0 + 256 * 1, "Recording started with C0 held (ch 1)" },
        { 127 + 256 * 10, "Recording started with G10 held (ch 10)" },
    };
    // The octave shown is the pitch divided by 12, rounded down: 0 reads C0, 60 reads C5, and 127
    // (10 * 12 + 7) reads G10.
    for (const auto& c : cases)
        EXPECT_EQ (heldAtStartHint (c.value), c.text);
    EXPECT_EQ (lfoCaptureHint (1), "1 LFO captured from the take");
    EXPECT_EQ (lfoCaptureHint (3), "3 LFOs captured from the take");
}

TEST_F (TakeDrainTest, KeyHeldWhenRecordingStartsIsReportedOnce)
{
    open (false);
    rig->host.playing = false;
    // The key goes down while the host is stopped, so no hint is due yet.
    rig->block (512, [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOn (3, 60, 0.8f), 0); });
    editor->drainRecordedTakes();
    EXPECT_TRUE (editor->roll.hintText.isEmpty());

    rig->host.playing = true;
    // This block has no MIDI of its own: the held key is known from the block played before the
    // start.
    rig->block (512);
    editor->drainRecordedTakes();
    EXPECT_EQ (editor->roll.hintText, "Recording started with C5 held (ch 3)");
    // Cleared by hand so that a second report would show up again.
    editor->roll.hintText.clear();
    rig->block (512);
    editor->drainRecordedTakes();
    EXPECT_TRUE (editor->roll.hintText.isEmpty()) << "reported once per start";
}

// ---- voice takes ---------------------------------------------------------------------------------

// A voice take: 401 pitch points with a steady vibrato of a third of a semitone in the middle.
NoteData voiceTakeNote (double start)
{
    NoteData n;
    n.nn = 62;
    n.start = start;
    n.len = 4.0;
    // Marks the note as a voice take. The drain looks for vibrato in such notes; a later test
    // clears the flag and gets no LFO from the same curve.
    n.captured = true;
    n.curvesChanged = 1;
    for (int i = 0; i <= 400; ++i)
    {
        PitchPoint p;
        p.t = i / 400.0;
        // The sine makes 20 cycles over the whole note, about 20 points each. Between 0.2 and 0.9
        // of the length some 14 of them are left, with flat pitch before and after.
        p.p = (p.t > 0.2 && p.t < 0.9) ? 0.33 * std::sin (2.0 * juce::MathConstants<double>::pi * 10.0 * p.t * 2.0) : 0.0;
        n.PP.push_back (p);
    }
    return n;
}

TEST_F (TakeDrainTest, VoiceTakeCapturesVibratoAndWithRawAndSimplifiedLeavesARedGhostInTheMainSequence)
{
    for (const bool rawToo : { false, true })
    {
        SCOPED_TRACE (rawToo ? "raw and simplified" : "simplified only");
        open (false);
        // Set after open() and before the drain reads it. The setting is process-wide, and
        // TearDown() puts the saved value back.
        AppSettings::getInstance().recordRawAndSimplified = rawToo;
        auto& pattern = rig->p.patternList.addPattern ("Take", 16.0);
        editor->selectPatternForEditing (pattern.id, 0.0);

        // Goes straight into the recorded-note queue, so no MIDI and no block is needed.
        ASSERT_TRUE (rig->p.pushKeyboardRecordedNote (voiceTakeNote (1.0)));
        // The count covers drained notes, so it stays 1 even when a raw ghost is written as well.
        EXPECT_EQ (editor->drainRecordedTakes(), 1);

        const auto processed = pattern.sequence->getNotes();
        ASSERT_EQ (processed.size(), 1u);
        EXPECT_FALSE (processed[0].LFO.empty()) << "the vibrato became an LFO region";
        EXPECT_LT (processed[0].PP.size(), 401u);
        EXPECT_TRUE (editor->roll.hintText.endsWith ("captured from the take"));

        const auto main = rig->p.mainSequence.getNotes();
        // The ghost goes to the main sequence although the pattern is shown; the processed note
        // goes to the pattern.
        ASSERT_EQ (main.size(), rawToo ? 1u : 0u);
        if (rawToo)
        {
            const auto& ghost = main[0];
            EXPECT_TRUE (ghost.ghosted);
            EXPECT_FALSE (ghost.captured);
            EXPECT_TRUE (ghost.customCol);
            EXPECT_EQ (ghost.colA, 0xFFEF4444u);
            EXPECT_EQ (ghost.colB, 0xFFB91C1Cu);
            EXPECT_TRUE (ghost.ptColSet);
            EXPECT_EQ (ghost.ptCol, 0xFFEF4444u);
            EXPECT_FLOAT_EQ (ghost.lineW, 0.12f);
            // All 401 points are kept, so the ghost must be copied before the curve is simplified.
            EXPECT_EQ (ghost.PP.size(), 401u) << "the raw curve as recorded";
            EXPECT_TRUE (ghost.LFO.empty());
        }
    }
}

TEST_F (TakeDrainTest, PlayedNotesGetNoVibratoCaptureAndNoteDesignGoesToTheRollsNotesOnly)
{
    open (false);
    auto played = voiceTakeNote (0.0);
    played.captured = false;
    // Pushes a copy, because the same note is pushed again further down.
    ASSERT_TRUE (rig->p.pushKeyboardRecordedNote (NoteData (played)));
    editor->drainRecordedTakes();
    const auto notes = rig->p.mainSequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].LFO.empty());
    EXPECT_TRUE (notes[0].desDef) << "the roll's note design was applied";

    // Distinct colours on the main note would reveal a note design applied to it by mistake.
    rig->p.mainSequence.setNoteColours (notes[0].id, 0xff010203, 0xff040506);
    // A recording started with "Other" shown goes on there after the main pattern is shown again.
    const int mainPattern = editor->shownPatternId();
    auto& pattern = rig->p.patternList.addPattern ("Other", 16.0);
    editor->selectPatternForEditing (pattern.id, 0.0);
    // A short block and a drain while "Other" is shown tie the recording to that pattern before
    // the roll switches back.
    rig->block (64);
    editor->drainRecordedTakes();
    editor->selectPatternForEditing (mainPattern, 0.0);
    ASSERT_EQ (editor->roll.getSequence(), &rig->p.mainSequence);
    // The roll now shows the main sequence while the recording still writes to "Other", so the
    // target and the shown sequence differ.
    ASSERT_TRUE (rig->p.pushKeyboardRecordedNote (NoteData (played)));
    editor->drainRecordedTakes();
    const auto inPattern = pattern.sequence->getNotes();
    ASSERT_EQ (inPattern.size(), 1u);
    // The shared id is what gives the next checks their point: looking this id up in the shown
    // sequence would find the main note and recolour it.
    EXPECT_EQ (inPattern[0].id, notes[0].id) << "the pattern's first note shares an id with the main one";
    const auto mainAfter = rig->p.mainSequence.getNotes();
    EXPECT_EQ (mainAfter[0].colA, 0xff010203u) << "the main note with that id is left alone";
    EXPECT_EQ (mainAfter[0].colB, 0xff040506u);
}

} // namespace
} // namespace tq
