// The Perform tool on a real processor with the transport running and a scripted pointer:
// takes follow the pointer at the playhead, loop wraps split takes, W picks the wheel lane,
// every take is one undo step; the audition and the Reduction card.

#include "pianoroll/core/RollProcessorFixture.h"

#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

// True when at least one message passes the test, so an empty list gives false. The tests use it
// where a message must be present but its place among the others doesn't matter.
template <typename Test>
bool hasMessage (const std::vector<juce::MidiMessage>& got, Test test)
{
    return std::any_of (got.begin(), got.end(), test);
}

// Drives the Perform tool without real time or a real mouse. A test presses with pressAt, moves
// the playhead and pointer together through tick, ends with release, then checks the notes in the
// sequence and the messages that drain returns.
class RollPerformToolTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the lines below already use the roll and processor.
        // AppSettings is a singleton, so its values are saved before the tests change them.
        RollProcessorTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedMode = s.recordSimplifyMode;
        savedStrength = s.recordSimplifyStrength;
        savedLfo = s.recordCaptureLFOs;
        // Off: the committed curve keeps every sample
        s.recordSimplifyMode = 2;
        bind();
        // The roll keeps a plain pointer to the fixture's clock; the pointer that tick writes
        // there is what the timer callback reads.
        roll->clock = &clock;
        roll->scrollRows = 50.0f;
        roll->setTool (kToolPerform);
        // These three settings give an active loop that ends at beat 4, which the wrap test relies
        // on.
        roll->loopMarkerGhosted = false;
        roll->loopEndManual = true;
        roll->loopEndBeat = 4.0;
        // Discards whatever setup has queued, so the first drain in a test can expect exactly one
        // message from the press.
        drain();
    }

    // Puts the shared settings back before the base tears down, so later tests in the same process
    // don't inherit mode 2 or the values chosen on the card.
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.recordSimplifyMode = savedMode;
        s.recordSimplifyStrength = savedStrength;
        s.recordCaptureLFOs = savedLfo;
        RollProcessorTest::TearDown();
    }

    // Gives the y of a fractional pitch. It starts at the centre of row 60 and moves up one row
    // height per semitone, so 62.0 is two rows above that centre, and 72.3 still falls inside row
    // 72, being less than half a row from its centre.
    float yOf (double pitch) const
    {
        return roll->noteNumberToY (60) + roll->getRowHeight() * 0.5f - static_cast<float> (pitch - 60.0) * roll->getRowHeight();
    }

    // Press and current position are equal, so the pointer hasn't travelled yet. The left button
    // is held unless other modifiers are given.
    RollPointer pointerAt (juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier) const
    {
        RollPointer p;
        p.position = p.pressPosition = at;
        p.modifiers = juce::ModifierKeys (mods);
        p.clickCount = 1;
        return p;
    }

    // One timer tick with the playhead at `beat` and the pointer at `pitch`.
    void tick (double beat, double pitch)
    {
        // Both playhead and pointer must be in place before the callback, which samples them. x
        // stays at 500 throughout, because a take gets its time from the playhead and only its
        // pitch from the pointer.
        roll->setPlayheadBeat (beat);
        clock.pointer = { 500.0f, yOf (pitch) };
        roll->timerCallback();
    }

    // No button is held any more in this event. Set the playhead first: the take ends at the beat
    // where it stands at release.
    void release (double pitch)
    {
        RollPointer p = pointerAt ({ 500.0f, yOf (pitch) });
        p.modifiers = {};
        roll->releaseAt (p);
    }

    // Empties the queue, so a call returns only the messages sent since the previous one. Drain
    // before an action to look at that action alone.
    std::vector<juce::MidiMessage> drain()
    {
        std::vector<juce::MidiMessage> got;
        processor->drainUiEventsForTest ([&got] (const juce::MidiMessage& m) { got.push_back (m); });
        return got;
    }

    // Returns a copy; call it again after an edit to see the new notes.
    std::vector<NoteData> notes() const { return processor->mainSequence.getNotes(); }

    SteppedRollClock clock;
    int savedMode = 0;
    float savedStrength = 1.0f;
    bool savedLfo = true;
};

TEST_F (RollPerformToolTest, TakeFollowsThePointerAndIsOneUndoStep)
{
    roll->setPlaying (true);
    roll->setPlayheadBeat (1.0);
    const int depth = processor->mainSequence.getUndoDepth();
    // The transport is already running, so this press starts the take at beat 1.0 and also sounds
    // the audition note.
    roll->pressAt (pointerAt ({ 500.0f, yOf (62.0) }));
    auto got = drain();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_EQ (got[0].getChannel(), 16);
    EXPECT_EQ (got[0].getNoteNumber(), 62);
    EXPECT_EQ (got[0].getVelocity(), 100);

    // The last tick is at beat 2.0 and pitch 63.0, a slide of one semitone over one beat.
    for (int i = 1; i <= 10; ++i)
        tick (1.0 + 0.1 * i, 62.0 + 0.1 * i);
    got = drain();
    ASSERT_FALSE (got.empty());
    EXPECT_TRUE (got.back().isPitchWheel());
    // The bend is measured from the sounding note 62, not from the note the take will get. At
    // pitch 63 it is one semitone above the centre value 8192.
    EXPECT_NEAR (got.back().getPitchWheelValue(), 8192.0 + std::round (1.0 * roll->getPitchBendUnitsPerSemitone()), 1.0);

    roll->setPlayheadBeat (2.05);
    release (63.0);
    got = drain();
    // Release must both stop the audition note and return the bend to 8192, or the channel would
    // stay a semitone sharp for whatever sounds there next.
    EXPECT_TRUE (hasMessage (got, [] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getChannel() == 16 && m.getNoteNumber() == 62; }));
    EXPECT_TRUE (hasMessage (got, [] (const juce::MidiMessage& m) { return m.isPitchWheel() && m.getPitchWheelValue() == 8192; }));

    const auto made = notes();
    ASSERT_EQ (made.size(), 1u);
    EXPECT_EQ (made[0].nn, 63);  // mean of 62 .. 63 rounded
    EXPECT_NEAR (made[0].start, 1.0, 1e-9);
    EXPECT_NEAR (made[0].len, 1.05, 1e-9);
    // The curve holds offsets from nn, so nn is added back. With nn 63 the curve starts near -1
    // and ends near 0.
    EXPECT_NEAR (evaluatePitchCurve (made[0].PP, 0.0) + made[0].nn, 62.0, 0.05);
    EXPECT_NEAR (evaluatePitchCurve (made[0].PP, 1.0) + made[0].nn, 63.0, 0.05);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { made[0].id });
    // However many samples the take collected, it adds a single undo step.
    EXPECT_EQ (processor->mainSequence.getUndoDepth(), depth + 1);
    EXPECT_EQ (roll->keysInput.previewNote, -1);
}

TEST_F (RollPerformToolTest, LoopWrapsSplitTakesAndWPicksTheLane)
{
    roll->setPlaying (true);
    roll->setPlayheadBeat (2.0);
    const int depth = processor->mainSequence.getUndoDepth();
    // W is pressed before the take, so the lane is already pressure when recording starts.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('W', {}, 'w')));  // pressure
    EXPECT_EQ (roll->timerState.take.expressionMode, 1);
    roll->pressAt (pointerAt ({ 500.0f, yOf (60.0) }));
    for (int i = 1; i <= 15; ++i)
        tick (2.0 + 0.1 * i, 60.0);
    // the wheel raises the pressure while recording
    roll->timerState.take.expressionValue = 0.8;
    tick (3.7, 60.0);
    tick (3.9, 60.0);
    tick (0.1, 64.0);  // the loop wrapped: the first take is committed up to the loop end
    ASSERT_EQ (notes().size(), 1u);
    // The first take runs from 2.0 to the loop end at 4.0, hence length 2.0. Ending at its last
    // sample, 3.9, would give only 1.9.
    EXPECT_NEAR (notes()[0].start, 2.0, 1e-9);
    EXPECT_NEAR (notes()[0].len, 2.0, 1e-9);
    EXPECT_EQ (notes()[0].nn, 60);
    // The tick at 0.1 has already begun the second take, so this goes on from 0.2 with the button
    // still held.
    for (int i = 2; i <= 8; ++i)
        tick (0.1 * i, 64.0);
    // 0.8 of 127 is 101.6, and the message carries 101, the fraction dropped.
    bool pressure = false;
    for (const auto& m : drain())
        pressure = pressure || (m.isChannelPressure() && m.getChannel() == 16 && m.getChannelPressureValue() == 101);
    EXPECT_TRUE (pressure);
    roll->setPlayheadBeat (0.9);
    release (64.0);

    const auto made = notes();
    ASSERT_EQ (made.size(), 2u);
    // Notes come in the order they were committed, not by start: this one begins at 0.1 but
    // follows the one at 2.0.
    const auto& second = made[1];
    EXPECT_EQ (second.nn, 64);
    EXPECT_NEAR (second.start, 0.1, 1e-9);
    // From the wrap's first tick at 0.1 to the release at 0.9.
    EXPECT_NEAR (second.len, 0.8, 1e-9);
    // the release's take writes its lane: every sample at the wheel value
    EXPECT_NEAR (second.getPressureAtTime (second.start + second.len * 0.5), 0.8, 1e-6);
    // Two takes from one press give two undo steps, so they can be undone one at a time.
    EXPECT_EQ (processor->mainSequence.getUndoDepth(), depth + 2);
}

TEST_F (RollPerformToolTest, AJumpBackWithoutALoopEndsTheTakeWhereItWas)
{
    roll->loopMarkerGhosted = true;  // no loop: the playback end is far away
    roll->setPlaying (true);
    roll->setPlayheadBeat (4.0);
    roll->pressAt (pointerAt ({ 500.0f, yOf (60.0) }));
    for (int i = 1; i <= 10; ++i)
        tick (4.0 + 0.1 * i, 60.0);
    // The last tick before the jump was at beat 5.0, so the take keeps 4.0 to 5.0. The notes are
    // read before the release, which shows that the jump itself commits it.
    tick (1.0, 60.0);  // the playhead moved back by hand
    const auto made = notes();
    ASSERT_EQ (made.size(), 1u);
    EXPECT_NEAR (made[0].start, 4.0, 1e-9);
    EXPECT_NEAR (made[0].len, 1.0, 1e-9);
    roll->setPlayheadBeat (1.5);
    release (60.0);
}

TEST_F (RollPerformToolTest, StoppedPressOnlyAuditionsThenPlaybackStartsTheTake)
{
    roll->setPlaying (false);
    // 72.3 sounds as note 72. Just one message is expected, so the 0.3 sends no bend here.
    roll->pressAt (pointerAt ({ 500.0f, yOf (72.3) }));
    auto got = drain();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_EQ (got[0].getNoteNumber(), 72);
    // Pending means the press is held but nothing is recorded until the transport runs.
    EXPECT_TRUE (roll->timerState.take.pending);
    EXPECT_FALSE (roll->timerState.take.recording);

    roll->setPlaying (true);
    tick (1.0, 61.0);
    EXPECT_TRUE (roll->timerState.take.recording);
    // The first sample has the pointer's pitch when playback begins, 61.0, not the 72.3 of the
    // press. The tolerance covers the trip through pixel coordinates.
    EXPECT_NEAR (roll->timerState.take.samples.front().pitch, 61.0, 1e-3);
    tick (1.005, 61.0);  // within 0.01 beat: no sample
    tick (1.03, 61.0);
    // The samples kept are those at 1.0 and 1.03; the one at 1.005 lies only 0.005 beat after the
    // first.
    EXPECT_EQ (roll->timerState.take.samples.size(), 2u);
    // a take under 0.05 beat makes no note
    roll->setPlayheadBeat (1.04);
    // The take is 0.04 beat long, from 1.0 to 1.04, and is dropped.
    release (61.0);
    EXPECT_TRUE (notes().empty());
}

TEST_F (RollPerformToolTest, ShortHeldPressEndsTheAudition)
{
    roll->setPlaying (false);
    roll->pressAt (pointerAt ({ 500.0f, yOf (60.0) }));
    // Throws away the note-on, so the next drain holds only what the release sends.
    drain();
    release (60.0);
    const auto got = drain();
    EXPECT_TRUE (hasMessage (got, [] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getChannel() == 16 && m.getNoteNumber() == 60; }));
    EXPECT_FALSE (roll->timerState.take.pending);
    EXPECT_TRUE (notes().empty());
}

TEST_F (RollPerformToolTest, ReductionCardSetsTheSharedSettings)
{
    // A software image lets the test read pixels back directly.
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    // Painting also brings performTool.layout up to date. The card's rectangle is still empty
    // after the click that opens it, so paint again before using the layout.
    const auto paint = [&]
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::performOverlay](g);
    };
    paint();
    const auto button = roll->performTool.layout.button;
    ASSERT_FALSE (button.isEmpty());
    EXPECT_TRUE (roll->performTool.layout.card.isEmpty());
    roll->pressAt (pointerAt (button.getCentre()));
    EXPECT_TRUE (roll->performTool.cardOpen);
    paint();
    // A copy, so the positions stay fixed while the presses below change settings.
    const auto L = roll->performTool.layout;
    ASSERT_FALSE (L.card.isEmpty());
    EXPECT_EQ (L.card.getWidth(), 300.0f);
    EXPECT_EQ (L.card.getY(), button.getBottom() + 6.0f);
    // the card's body is painted
    EXPECT_GT (image.getPixelAt (static_cast<int> (L.card.getX() + 4), static_cast<int> (L.card.getBottom() - 4)).getAlpha(), 200);

    auto& s = AppSettings::getInstance();
    // SetUp left the mode at 2, so choosing index 1 is a visible change.
    roll->pressAt (pointerAt (L.modes[1].getCentre()));
    EXPECT_EQ (s.recordSimplifyMode, 1);
    // The starting value comes from the settings and may be either, so the test checks that it
    // flips.
    const bool lfo = s.recordCaptureLFOs;
    roll->pressAt (pointerAt (L.lfoRow.getCentre()));
    EXPECT_EQ (s.recordCaptureLFOs, ! lfo);
    // The strength is the pointer's share of the track's width: a quarter of the way along gives
    // 0.25.
    roll->pressAt (pointerAt ({ L.sliderTrack.getX() + L.sliderTrack.getWidth() * 0.25f, L.sliderTrack.getCentreY() }));
    EXPECT_NEAR (s.recordSimplifyStrength, 0.25f, 1e-4);
    EXPECT_EQ (roll->panelSliders.recordSimplifySlider, 0);
    // No release is sent after the slider press, so the drag state is cleared by hand before the
    // next press.
    roll->panelSliders.recordSimplifySlider = -1;
    // the background between controls does nothing; outside closes the card and goes on
    roll->pressAt (pointerAt ({ L.card.getX() + 150.0f, L.card.getY() + 4.0f }));
    EXPECT_TRUE (roll->performTool.cardOpen);
    EXPECT_FALSE (roll->timerState.take.pending);
    roll->pressAt (pointerAt ({ 500.0f, yOf (60.0) }));
    EXPECT_FALSE (roll->performTool.cardOpen);
    EXPECT_TRUE (roll->timerState.take.pending);
}

} // namespace
} // namespace tq::test
