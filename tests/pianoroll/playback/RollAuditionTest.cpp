// The roll's own sounds on a stepped clock: the selection audition with its timed releases
// and generation guard, the audition sweep, the Stamp preview, the releases, and the Space
// action.

#include "pianoroll/input/keys/RollKeyboardFixture.h"

namespace tq::test
{
namespace
{

// Shared fixture for the audition tests. Time moves only when a test steps the clock, so a timed
// release can be checked one millisecond before it is due and again exactly on time. Expectations
// compare raw MIDI bytes, where the low nibble of the status byte is the channel minus one.
class RollAuditionTest : public RollKeyboardTest
{
protected:
    void SetUp() override
    {
        RollKeyboardTest::SetUp();
        // Fixes the arithmetic behind the expected values: a beat lasts 500 ms, and a bend of one
        // semitone moves the 14-bit value by 8192 / 48, about 170.7 steps from the centre of 8192.
        processor->tempoBpm = 120.0;
        processor->mpePitchBendRange = 48;
    }

    void TearDown() override
    {
        // Hooks that tests point at their locals go before the roll releases its notes.
        roll->inputHooks = {};
        // The test body has returned by now, so a hook that captured one of its locals by
        // reference would dangle if the roll called it during teardown.
        roll->timerHooks.countInClick = nullptr;
        RollKeyboardTest::TearDown();
    }

    // Adds a note with position and length in beats. The cache refresh comes last so that the roll
    // sees both the note and its pitch curve.
    int add (int pitch, double start, double length, PitchPointList curve = {})
    {
        const int id = seq().addNote (pitch, start, length);
        if (! curve.empty())
            seq().setNotePitchPoints (id, curve);
        roll->refreshNoteCache();
        return id;
    }

    // Note-ons, note-offs and bends only (the expression defaults left out).
    MidiBytes notesAndBends()
    {
        // Taking the events empties the queue, so the messages filtered out here are gone too and
        // the next call reports only what was sent since. Masking with 0xF0 matches the message
        // type on whatever channel it uses.
        MidiBytes out;
        for (auto& m : takeUiEvents())
            if ((m[0] & 0xF0) == 0x90 || (m[0] & 0xF0) == 0x80 || (m[0] & 0xF0) == 0xE0)
                out.push_back (m);
        return out;
    }

    // Stepping the clock releases nothing by itself; the due releases have to be run afterwards.
    void advanceAndRun (double ms)
    {
        clock.advance (ms);
        roll->runDueAuditionReleases();
    }

    NoteSequence& seq() { return processor->mainSequence; }
};

TEST_F (RollAuditionTest, SelectionAuditionReleasesEachNoteAfterItsLength)
{
    const int shortNote = add (60, 0.0, 0.1);  // 50 ms at 120 BPM
    const int longNote = add (64, 0.0, 2.0);   // 1000 ms, held at most 250
    const int later = add (67, 1.0, 1.0);      // does not sound at the first start
    roll->selectedNoteIds = { shortNote, longNote, later };
    roll->updateChordPreviewAudition();
    const auto all = takeUiEvents();
    ASSERT_EQ (all.size(), 10u);  // per note: bend, pan, slide, pressure, note-on
    // A bend is sent low seven bits first, so 0x00, 0x40 is 64 * 128 = 8192, the centre. It
    // precedes the note-on, so the note starts at its own pitch.
    EXPECT_EQ (all[0], (std::vector<juce::uint8> { 0xE1, 0x00, 0x40 }));
    EXPECT_EQ (all[4], (std::vector<juce::uint8> { 0x91, 60, 80 }));
    EXPECT_EQ (all[9], (std::vector<juce::uint8> { 0x92, 64, 80 }));

    // Checks both sides of each deadline: silence at 49 ms and the short note's release at 50,
    // then silence at 249 ms and the long note's release at its 250 ms cap. Each release also
    // recentres the bend on that channel.
    advanceAndRun (49.0);
    EXPECT_TRUE (notesAndBends().empty());
    advanceAndRun (1.0);
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x81, 60, 0 }, { 0xE1, 0x00, 0x40 } }));
    advanceAndRun (199.0);
    EXPECT_TRUE (notesAndBends().empty());
    advanceAndRun (1.0);
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x82, 64, 0 }, { 0xE2, 0x00, 0x40 } }));
    EXPECT_TRUE (roll->audition.selectionNotes.empty());
}

// Both auditions play the same pitch on the same channel, so a leftover release from the first
// would cut off the second. The first is due at 100 ms, the second starts at 60 ms and is due at
// 160.
TEST_F (RollAuditionTest, ReplacedOrSilencedAuditionsIgnoreTheirOldReleases)
{
    const int a = add (60, 0.0, 0.2);  // 100 ms
    roll->focusedNoteId = a;
    roll->updateChordPreviewAudition();
    advanceAndRun (60.0);
    roll->updateChordPreviewAudition();  // the first audition is released now
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0xE1, 0x00, 0x40 }, { 0x91, 60, 80 }, { 0x81, 60, 0 }, { 0xE1, 0x00, 0x40 },
                                             { 0xE1, 0x00, 0x40 }, { 0x91, 60, 80 } }));
    advanceAndRun (40.0);  // the first release is due: stale, the second note keeps sounding
    EXPECT_TRUE (notesAndBends().empty());
    EXPECT_EQ (roll->audition.selectionNotes.size(), 1u);

    // The clock stands at 100 ms here, so the second note is still held with its release pending.
    // The step to 200 ms below passes that deadline and must send no second note-off.
    roll->releaseAllAuditionNotes();
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x81, 60, 0 }, { 0xE1, 0x00, 0x40 } }));
    advanceAndRun (100.0);  // nothing is released twice
    EXPECT_TRUE (notesAndBends().empty());
}

TEST_F (RollAuditionTest, AtMostEightSelectedNotesSoundOnChannelsTwoToNine)
{
    for (int i = 0; i < 10; ++i)
        roll->selectedNoteIds.insert (add (50 + i, 0.0, 1.0));
    roll->updateChordPreviewAudition();
    int ons = 0, lastChannel = 0;
    for (const auto& m : notesAndBends())
        if ((m[0] & 0xF0) == 0x90)
        {
            ++ons;
            lastChannel = (m[0] & 0x0F) + 1;
        }
    EXPECT_EQ (ons, 8);
    EXPECT_EQ (lastChannel, 9);

    roll->processor = nullptr;  // without a processor nothing is sent or kept
    // Emptied by hand so that entries left from the first audition can't be mistaken for notes
    // kept by the call without a processor.
    roll->audition.selectionNotes.clear();
    roll->updateChordPreviewAudition();
    roll->processor = processor.get();
    EXPECT_TRUE (roll->audition.selectionNotes.empty());
}

TEST_F (RollAuditionTest, SweepSoundsTwelveOfTwentyStackedNotes)
{
    for (int i = 0; i < 20; ++i)
        add (40 + i, 0.0, 4.0);
    roll->auditionNotesAtBeat (1.0);
    int ons = 0;
    for (const auto& m : takeUiEvents())
        ons += (m[0] & 0xF0) == 0x90 ? 1 : 0;
    EXPECT_EQ (ons, 12);
    EXPECT_EQ (roll->audition.sweepNotes.size(), 12u);
    // Sweep channels are handed out upwards from 2, so the twelfth note lands on 13.
    EXPECT_EQ (roll->audition.sweepNotes.back().channel, 13);

    roll->auditionNotesAtBeat (2.0);  // the same flat notes: nothing changes
    EXPECT_TRUE (takeUiEvents().empty());
    roll->stopAuditionNotes();
    // Twelve notes, each with a note-off and a bend back to the centre.
    EXPECT_EQ (notesAndBends().size(), 24u);
    EXPECT_DOUBLE_EQ (roll->audition.lastSweepBeat, -1.0);
}

TEST_F (RollAuditionTest, SweepSendsOnlyChangedBendsAndReleasesNotesLeftBehind)
{
    const int flat = add (60, 0.0, 4.0);
    // Curve positions are fractions of the note's length: at beat 1 of this two-beat note the
    // curve is halfway to 4.8, which gives 2.4 semitones.
    const int bent = add (64, 0.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 4.8 } });
    (void) flat;
    roll->auditionNotesAtBeat (0.0);
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0xE1, 0x00, 0x40 }, { 0x91, 60, 90 }, { 0xE2, 0x00, 0x40 }, { 0x92, 64, 90 } }));

    // 2.4 / 48 * 8192 = 409.6, rounded to 410. The value 8602 splits into 26 and 67, since 67 *
    // 128 + 26 = 8602. The flat note's bend is unchanged, so nothing is sent for it.
    roll->auditionNotesAtBeat (1.0);  // the bent note is 2.4 semitones up: 8192 + 410
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0xE2, (8602 & 0x7F), (8602 >> 7) } }));
    roll->auditionNotesAtBeat (1.0);
    EXPECT_TRUE (notesAndBends().empty());

    roll->auditionNotesAtBeat (3.0);  // the bent note has ended
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x82, 64, 0 }, { 0xE2, 0x00, 0x40 } }));
    ASSERT_EQ (roll->audition.sweepNotes.size(), 1u);
    EXPECT_NE (roll->audition.sweepNotes[0].noteId, bent);
}

class RollStampPreviewTest : public RollAuditionTest
{
protected:
    void SetUp() override
    {
        RollAuditionTest::SetUp();
        roll->setTool (kToolStamp);
        roll->inputHooks.stampOnChordsPage = [] { return true; };
        // Reads the member on every call, so a test changes the hovered chord just by assigning to
        // it.
        roll->inputHooks.collectChordPreviewNotes = [this] { return chord; };
    }

    static NoteData chordNote (int pitch)
    {
        NoteData n;
        n.nn = pitch;
        return n;
    }

    // Pitch 60 appears twice on purpose, to exercise the handling of duplicates.
    std::vector<NoteData> chord { chordNote (60), chordNote (64), chordNote (60), chordNote (67) };
};

// Preview channels count down from 15. The repeated 60 uses up no channel, so 67 sounds on 13 and
// not on 12.
TEST_F (RollStampPreviewTest, SameChordDoesNotRetriggerAndDuplicatesSoundOnce)
{
    roll->previewStampAtHover();
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0xEE, 0x00, 0x40 }, { 0x9E, 60, 80 }, { 0xED, 0x00, 0x40 }, { 0x9D, 64, 80 },
                                             { 0xEC, 0x00, 0x40 }, { 0x9C, 67, 80 } }));
    roll->previewStampAtHover();
    EXPECT_TRUE (takeUiEvents().empty());

    // The whole old chord is released before the new one sounds, and allocation starts again at
    // channel 15.
    chord = { chordNote (62) };
    roll->previewStampAtHover();
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x8E, 60, 0 }, { 0xEE, 0x00, 0x40 }, { 0x8D, 64, 0 }, { 0xED, 0x00, 0x40 },
                                             { 0x8C, 67, 0 }, { 0xEC, 0x00, 0x40 }, { 0xEE, 0x00, 0x40 }, { 0x9E, 62, 80 } }));

    chord.clear();
    roll->previewStampAtHover();
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x8E, 62, 0 }, { 0xEE, 0x00, 0x40 } }));
    EXPECT_EQ (roll->audition.stampPreviewHash, 0u);
}

TEST_F (RollStampPreviewTest, PreviewAndSweepKeepToTheirOwnChannels)
{
    add (70, 0.0, 4.0);
    roll->auditionNotesAtBeat (0.5);  // channel 2
    chord = { chordNote (60) };
    roll->previewStampAtHover();       // channel 15
    // Added while the first sweep note is held: that note keeps channel 2 and is not restarted.
    add (72, 0.0, 4.0);
    roll->auditionNotesAtBeat (1.0);  // the new note takes channel 3
    ASSERT_EQ (roll->audition.sweepNotes.size(), 2u);
    EXPECT_EQ (roll->audition.sweepNotes[1].channel, 3);
    EXPECT_EQ (roll->audition.stampPreviewNotes[0].channel, 15);

    roll->setTool (kToolPencil);  // only the Stamp tool previews
    // Drains the queue so that the last check sees only what the hover call sends. The chord is
    // changed as well, so the silence can't be put down to an unchanged chord.
    takeUiEvents();
    chord = { chordNote (50) };
    roll->previewStampAtHover();
    EXPECT_TRUE (takeUiEvents().empty());
}

TEST_F (RollAuditionTest, ReleaseAllSilencesEverySourceAndCallsTheStampHooks)
{
    // Records the hooks in the order they run, because the test checks the sequence as well as the
    // calls.
    std::vector<juce::String> calls;
    roll->inputHooks.cancelChordBuild = [&] { calls.push_back ("cancel"); };
    roll->inputHooks.sendAuditionNoteOffs = [&] { calls.push_back ("offs"); };
    roll->inputHooks.clearAuditionKeyHeld = [&] { calls.push_back ("held"); };
    roll->inputHooks.releaseChordAudition = [&] { calls.push_back ("chord"); };
    roll->audition.clickAuditionNote = 61;
    // MIDI notes end at 127, so 200 produces no message, yet the field is still reset to -1 like
    // the valid one.
    roll->timerState.clickAuditionNote2 = 200;  // not a note: nothing sent
    roll->releaseAllAuditionNotes();
    EXPECT_EQ (calls, (std::vector<juce::String> { "cancel", "offs", "held", "chord" }));
    EXPECT_EQ (notesAndBends(), (MidiBytes { { 0x8F, 61, 0 }, { 0xEF, 0x00, 0x40 } }));
    EXPECT_EQ (roll->audition.clickAuditionNote, -1);
    EXPECT_EQ (roll->timerState.clickAuditionNote2, -1);
}

// ---- Space ------------------------------------------------------------------------------------

class RollSpaceTest : public RollAuditionTest
{
protected:
    // The settings object is shared by the whole process, so the values these tests change are
    // saved here and put back in TearDown.
    void SetUp() override
    {
        RollAuditionTest::SetUp();
        // Stands in for the transport: each entry is the beat the roll asked to toggle from, and
        // an empty list means playback was not toggled.
        roll->onTogglePlayback = [this] (double beat) { toggles.push_back (beat); };
        auto& s = AppSettings::getInstance();
        savedOffset = s.followOffset;
        savedCountIn = s.recordCountIn;
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.followOffset = savedOffset;
        s.recordCountIn = savedCountIn;
        processor->ownTransportPlaying = false;
        processor->recordingArmed = false;
        RollAuditionTest::TearDown();
    }

    std::vector<double> toggles;
    double savedOffset = 0.0;
    bool savedCountIn = true;
};

TEST_F (RollSpaceTest, StartBeatFromTimeSelectionRulerAndFollowOffset)
{
    roll->ruler.pastePosition = 6.0;
    roll->togglePlayback();
    // An active selection from 3 to 5 takes precedence over the ruler position of 6.
    roll->timeSelectionActive = true;
    roll->timeSelectionStart = 3.0;
    roll->timeSelectionEnd = 5.0;
    roll->togglePlayback();
    roll->timeSelectionEnd = 2.0;  // an empty selection does not count
    // The offset of 8 exceeds the ruler's 6.0, and the start beat comes out as 0.0, not negative.
    roll->uiFollow = 1;
    AppSettings::getInstance().followOffset = 8.0;
    roll->togglePlayback();
    EXPECT_EQ (toggles, (std::vector<double> { 6.0, 3.0, 0.0 }));
}

TEST_F (RollSpaceTest, RunningPlaybackStopsEvenWithThePerformTool)
{
    processor->ownTransportPlaying = true;
    roll->setTool (kToolPerform);
    roll->ruler.pastePosition = 4.0;
    roll->togglePlayback();
    // A stop passes 0.0 and ignores the ruler's 4.0.
    EXPECT_EQ (toggles, (std::vector<double> { 0.0 }));
    EXPECT_FALSE (roll->timerState.countIn.active);
}

TEST_F (RollSpaceTest, CountInForPerformOrArmedRecordingAndSpaceCancelsIt)
{
    int clicks = 0;
    roll->timerHooks.countInClick = [&clicks] (double) { ++clicks; };
    roll->tempoSource = nullptr;
    // A 3/8 bar gives three clicks: one sounds at once, which leaves two. An eighth is half of the
    // 500 ms beat, hence 250 ms.
    roll->applyTimeSignature (3, 8, false);
    roll->setTool (kToolPerform);
    roll->ruler.pastePosition = 2.0;
    roll->togglePlayback();
    // A reference, so the later checks read the live state after each toggle.
    const auto& c = roll->timerState.countIn;
    EXPECT_TRUE (c.active);
    EXPECT_EQ (c.clicksLeft, 2);
    EXPECT_DOUBLE_EQ (c.intervalMs, 250.0);  // eighth notes at 120 BPM
    EXPECT_DOUBLE_EQ (c.startBeat, 2.0);
    EXPECT_FALSE (c.forwardSpace);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (toggles.empty());

    roll->togglePlayback();  // Space during the count-in cancels it
    EXPECT_FALSE (c.active);
    EXPECT_EQ (c.clicksLeft, 0);
    EXPECT_TRUE (toggles.empty());

    roll->setTool (kToolPencil);
    processor->recordingArmed = true;
    // With the count-in setting off, armed recording starts at once; the same toggle with it on
    // counts in, even with the Pencil tool.
    AppSettings::getInstance().recordCountIn = false;
    roll->togglePlayback();
    EXPECT_EQ (toggles.size(), 1u);
    AppSettings::getInstance().recordCountIn = true;
    const double tempo = 90.0;
    // The roll keeps a pointer to this local, so it is cleared again before the test ends. At 90
    // BPM an eighth lasts about 333.3 ms, which shows that this tempo replaces the processor's
    // 120.
    roll->tempoSource = &tempo;
    roll->togglePlayback();
    EXPECT_TRUE (c.active);
    EXPECT_NEAR (c.intervalMs, 500.0 * 120.0 / 90.0 / 2.0, 1e-9);
    roll->tempoSource = nullptr;
}

TEST_F (RollSpaceTest, DisabledOutputShowsTheBannerOnly)
{
    const bool disabled = false;
    // The roll reads the flag through a pointer, and false means disabled. It points at a local,
    // so it is cleared at the end.
    roll->outputEnabledFlag = &disabled;
    roll->togglePlayback();
    EXPECT_TRUE (toggles.empty());
    EXPECT_EQ (roll->canvas.bannerTitle, "Output is disabled");
    roll->outputEnabledFlag = nullptr;
}

TEST_F (RollSpaceTest, SpaceCancelsAChordBuildFirst)
{
    int cancels = 0;
    roll->inputHooks.cancelChordBuild = [&cancels] { ++cancels; };
    roll->inputHooks.chordPreviewSounding = [] { return true; };
    // Cancelling the chord build does not use up the key press: the same call also toggles
    // playback once.
    roll->togglePlayback();
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (toggles.size(), 1u);
    EXPECT_TRUE (roll->forwardSpaceToHost());  // no window: nothing posted, still true
}

} // namespace
} // namespace tq::test
