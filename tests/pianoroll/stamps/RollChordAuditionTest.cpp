// Hearing the Stamp tool's chords on a real processor, read back from its preview sequence and
// its UI event ring: the click and hold auditions with their direct-note fallbacks and
// note-offs, Space's tap and hold, the live voices while the song plays, and the scope's chord.

#include "pianoroll/input/keys/RollKeyboardFixture.h"
#include "pianoroll/stamps/RollChordFeature.h"

#include "app/AppSettings.h"

#include <algorithm>

namespace tq::test
{
namespace
{

// Drives the chord feature through key presses, pointer positions and timer ticks, then checks two
// outputs: the processor's preview sequence and the note events sent directly. With the host
// stopped, an audition goes to the preview; with the host playing, it falls back to direct notes.
// Two kinds of time are involved: tick() moves the test clock and calls the roll's timer by hand,
// while the release timers of direct notes need the message loop to run in real time. Reading
// events empties the ring, so each check covers only what happened since the previous one.
class RollChordAuditionTest : public RollKeyboardTest
{
protected:
    void SetUp() override
    {
        RollKeyboardTest::SetUp();
        roll->setTool (kToolStamp);
        roll->scaleHighlight = false;
        // Throws away whatever setup put in the ring, so the first take() of a test holds only
        // that test's events.
        takeUiEvents();
    }

    struct Sounding
    {
        std::vector<std::pair<int, int>> on, off;  // (channel, note)
    };
    // Consumes the events it returns. Some tests call it just to discard note-ons before they look
    // for the note-offs.
    Sounding take()
    {
        Sounding s;
        processor->drainUiEventsForTest ([&s] (const juce::MidiMessage& m)
        {
            if (m.isNoteOn())
                s.on.emplace_back (m.getChannel(), m.getNoteNumber());
            else if (m.isNoteOff())
                s.off.emplace_back (m.getChannel(), m.getNoteNumber());
        });
        return s;
    }

    // The pitches in the processor's preview sequence, ascending; empty when no roll
    // audition runs there.
    std::vector<int> previewPitches() const
    {
        std::vector<int> out;
        // Mode 1 is the roll's audition; a preview in another mode counts as none.
        if (! processor->isPreviewPlaying() || processor->previewMode.load() != 1)
            return out;
        for (const auto& n : processor->previewSequence.getNotes())
            out.push_back (n.nn);
        std::sort (out.begin(), out.end());
        return out;
    }

    void hoverAt (double beat, int pitch)
    {
        // The added pixels put the pointer inside the cell instead of on its edge, where rounding
        // could pick the neighbouring beat or row.
        roll->chordFeature->hoverPosition = { roll->beatToX (beat) + 1.0f, roll->noteNumberToY (pitch) + 2.0f };
    }

    void tick (double ms)
    {
        // The clock moves first, so the callback already sees the new time. No messages are
        // dispatched here, so the release timers do not advance.
        clock.advance (ms);
        roll->timerCallback();
    }

    // The framework's one-shot release timers run out (450 ms, then every 100 ms).
    static void waitOutReleaseTimers (int ms = 600) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void TearDown() override
    {
        processor->hostPlaying = false;
        // The settings object is shared by the whole process, so a value left behind would change
        // later tests.
        AppSettings::getInstance().auditionWhilePlaying = savedAuditionWhilePlaying;
        RollKeyboardTest::TearDown();
    }

    bool savedAuditionWhilePlaying = AppSettings::getInstance().auditionWhilePlaying;
    const juce::KeyPress shiftSpace { juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ' };
    const juce::KeyPress space { juce::KeyPress::spaceKey, 0, ' ' };
};

TEST_F (RollChordAuditionTest, PressOnANotePlaysTheBuildThroughThePreviewOrFallsBack)
{
    const int id = processor->mainSequence.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    // Channels count up from 2 in the order the notes are sent: the added tones come first, then
    // the pressed note's own pitch on channel 4. The preview check sorts its pitches, so there 60
    // is first.
    const std::vector<std::pair<int, int>> direct { { 2, 64 }, { 3, 67 }, { 4, 60 } };
    struct Case
    {
        const char* name;
        bool hostPlaying, auditionWhilePlaying, previewOn;
        bool viaPreview, viaDirectNotes;
    };
    const Case cases[] {
        { "idle: the preview sequence", false, true, true, true, false },
        { "the host plays: direct notes", true, true, true, false, true },
        { "the host plays, no audition while playing: silence", true, false, true, false, false },
        { "the chord preview switched off: silence", false, true, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->hostPlaying = c.hostPlaying;
        AppSettings::getInstance().auditionWhilePlaying = c.auditionWhilePlaying;
        roll->chordSelection.chordPreviewEnabled = c.previewOn;
        roll->chordFeature->pressOnNote (id);
        const std::vector<int> chord { 60, 64, 67 };
        const std::vector<std::pair<int, int>> none;
        auto s = take();
        EXPECT_EQ (previewPitches(), c.viaPreview ? chord : std::vector<int>());
        EXPECT_EQ (s.on, c.viaDirectNotes ? direct : none);
        if (c.viaPreview)
        {
            EXPECT_FALSE (processor->previewLoop.load()) << "a click plays the chord once";
            // Still inside the 600 ms; the further 350 ms below bring the total to 650, just past
            // the end.
            tick (300);
            EXPECT_TRUE (roll->chordFeature->preview.chordPreviewPlaying);
            tick (350);
            EXPECT_FALSE (processor->isPreviewPlaying()) << "the click audition ends after 600 ms";
            EXPECT_FALSE (roll->chordFeature->preview.chordPreviewPlaying);
        }
        waitOutReleaseTimers();
        EXPECT_EQ (take().off, c.viaDirectNotes ? direct : none)
            << "direct notes are released after 450 ms";
        // Each case must begin silent, or a preview from this one would be read as the next one's
        // result.
        roll->chordFeature->stopChordPreview();
    }
}

TEST_F (RollChordAuditionTest, DirectNotesLastWhileAButtonIsHeldOverTheRoll)
{
    const int id = processor->mainSequence.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    processor->hostPlaying = true;
    clock.buttonDown = true;
    clock.pointerOver = true;
    roll->chordFeature->pressOnNote (id);
    EXPECT_EQ (take().on.size(), 3u);
    // In 600 ms the timer passes its first 450 ms and asks at least once more, so the missing
    // note-offs come from the held button and not from a wait that was too short.
    waitOutReleaseTimers();
    EXPECT_TRUE (take().off.empty()) << "held: the release asks again every 100 ms";
    clock.buttonDown = false;
    // Long enough for the next 100 ms question, which now finds the button up.
    waitOutReleaseTimers (250);
    EXPECT_EQ (take().off.size(), 3u);
}

TEST_F (RollChordAuditionTest, ANewChordOnTheBuildIsHeardAgain)
{
    const int id = processor->mainSequence.addNote (60, 2.0, 1.0);
    roll->refreshNoteCache();
    roll->chordFeature->pressOnNote (id);
    // Needed before the change below: a new chord is noticed by comparing with the stored
    // signature, and this first call stores it while the audition keeps its pitches.
    roll->chordFeature->updateChordBuildSignature();  // stores the signature
    EXPECT_EQ (previewPitches(), (std::vector<int> { 60, 64, 67 }));
    roll->chordSelection.chordIndex = 1;  // Minor
    roll->chordSelection.chordSelectionChanged = true;
    roll->chordFeature->updateChordBuildSignature();
    EXPECT_EQ (previewPitches(), (std::vector<int> { 60, 63, 67 }));
    // Moving the note (as the arrow keys do) plays the build at its new pitch.
    tick (700);
    ASSERT_FALSE (processor->isPreviewPlaying());
    processor->mainSequence.setNotePitchAndStartById (id, 62, 2.0);
    roll->refreshNoteCache();
    roll->updateChordPreviewAudition();
    // The selection is still Minor, so the build on 62 is 62, 65 and 69.
    EXPECT_EQ (previewPitches(), (std::vector<int> { 62, 65, 69 }));
    // Nothing has been read from the ring since the press, so this covers the whole test: no step
    // used direct notes.
    EXPECT_TRUE (take().on.empty());
}

TEST_F (RollChordAuditionTest, LiveVoicesFollowThePlayheadThroughTheGhost)
{
    // With the pointer at beat 4 the ghost chord spans beats 4 to 6, so 4.5 lies inside it, and
    // 3.0 and 6.5 on either side.
    roll->releaseState.stampChordLength = 2.0;
    hoverAt (4.0, 60);
    roll->setPlaying (true);
    roll->playheadBeat = 4.5;
    roll->chordFeature->stepLiveAudition();
    EXPECT_TRUE (take().on.empty()) << "not armed by Space: the song plays alone";
    roll->keyCommands.spaceLatched = true;
    roll->playheadBeat = 3.0;
    roll->chordFeature->stepLiveAudition();
    EXPECT_TRUE (take().on.empty()) << "the playhead is before the chord";
    roll->playheadBeat = 4.5;
    roll->chordFeature->stepLiveAudition();
    auto s = take();
    ASSERT_EQ (s.on.size(), 3u);
    // The channel is only required to be within 2 to 15; which voice gets which one is left open.
    for (const auto& [channel, note] : s.on)
        EXPECT_TRUE (channel >= 2 && channel <= 15) << channel;
    roll->playheadBeat = 6.5;
    roll->chordFeature->stepLiveAudition();
    s = take();
    EXPECT_EQ (s.off.size(), 3u) << "leaving the chord releases every voice";
    // Stopping the song releases voices that still sound.
    roll->playheadBeat = 4.5;
    roll->chordFeature->stepLiveAudition();
    take();
    // Stopping alone is not what the test relies on: the next step call sees that the song has
    // stopped and sends the note-offs.
    roll->setPlaying (false);
    roll->chordFeature->stepLiveAudition();
    EXPECT_EQ (take().off.size(), 3u);
}

TEST_F (RollChordAuditionTest, TheHeldAuditionKeyLoopsTheChordAndFollowsThePointer)
{
    hoverAt (2.0, 60);
    // Two things are needed: the key state, which is asked again on later ticks, and the key
    // event, which starts the audition. Releasing the state later ends the hold without any
    // further event.
    keys.press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (roll->keyPressed (shiftSpace));
    EXPECT_EQ (previewPitches(), (std::vector<int> { 60, 64, 67 }));
    EXPECT_TRUE (processor->previewLoop.load());
    EXPECT_TRUE (take().on.empty()) << "the preview sequence sounds it, not direct notes";
    tick (700);
    EXPECT_TRUE (processor->isPreviewPlaying()) << "held: no 600 ms end";
    EXPECT_EQ (roll->keysInput.chordAuditionNotes, (std::vector<int> { 60, 64, 67 })) << "the keyboard marks what sounds";
    hoverAt (2.0, 62);
    // One timer tick is enough for the loop to pick up the new pointer row, with no new key press.
    tick (33);
    EXPECT_EQ (previewPitches(), (std::vector<int> { 62, 66, 69 }));
    keys.release (juce::KeyPress::spaceKey);
    tick (33);
    EXPECT_FALSE (processor->isPreviewPlaying());
    EXPECT_FALSE (roll->chordFeature->auditionHoldActive);
    EXPECT_TRUE (roll->keysInput.chordAuditionNotes.empty());

    // The host plays: held direct notes until the key goes up.
    processor->hostPlaying = true;
    keys.press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (roll->keyPressed (shiftSpace));
    auto s = take();
    // The pointer still rests on 62. No note is pressed here, so the direct notes go out from the
    // root upwards.
    EXPECT_EQ (s.on, (std::vector<std::pair<int, int>> { { 2, 62 }, { 3, 66 }, { 4, 69 } }));
    tick (700);
    EXPECT_TRUE (take().off.empty());
    keys.release (juce::KeyPress::spaceKey);
    tick (33);
    EXPECT_EQ (take().off.size(), 3u);
}

TEST_F (RollChordAuditionTest, SpaceTapArmsTheLiveAuditionAndAHoldBecomesAHoldAudition)
{
    // The roll asks for playback through this callback; connecting it to the processor lets the
    // test see the transport really start and stop.
    roll->onTogglePlayback = [this] (double from) { processor->togglePlayback (from); };
    hoverAt (2.0, 60);
    // A tap: the song starts and the live audition is armed.
    keys.press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (roll->keyPressed (space));
    EXPECT_TRUE (processor->ownTransportPlaying.load());
    EXPECT_TRUE (roll->keyCommands.spaceLatched);
    keys.release (juce::KeyPress::spaceKey);
    // The key is up before the 300 ms have passed, so this tick settles the press as a tap and
    // drops the pending hold.
    tick (33);
    EXPECT_FALSE (roll->chordFeature->preview.spaceHoldPending);
    // The next tap disarms it and stops the song.
    clock.advance (250);
    ASSERT_TRUE (roll->keyPressed (space));
    EXPECT_FALSE (roll->keyCommands.spaceLatched);
    EXPECT_FALSE (processor->ownTransportPlaying.load());
    take();

    // A hold: key repeats are swallowed, after 300 ms the chord loops and the song stops.
    clock.advance (250);
    keys.press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (roll->keyPressed (space));
    EXPECT_TRUE (processor->ownTransportPlaying.load());
    // Half of the 300 ms, so the repeat that follows arrives while it is still undecided whether
    // this is a tap or a hold.
    tick (150);
    ASSERT_TRUE (roll->keyPressed (space));
    EXPECT_TRUE (processor->ownTransportPlaying.load()) << "a repeat does not stop the song";
    EXPECT_TRUE (previewPitches().empty());
    // 150 + 200 is 350 ms since the press, past the 300 ms limit, so the press turns into a hold.
    tick (200);
    EXPECT_EQ (previewPitches(), (std::vector<int> { 60, 64, 67 }));
    EXPECT_TRUE (roll->chordFeature->auditionHoldActive);
    // The hold takes back what the press did at first: the live audition is disarmed, so the chord
    // is not also played along with the song.
    EXPECT_FALSE (roll->keyCommands.spaceLatched);
    clock.advance (250);
    ASSERT_TRUE (roll->keyPressed (space));
    EXPECT_TRUE (processor->isPreviewPlaying()) << "Space during the hold does nothing";
    keys.release (juce::KeyPress::spaceKey);
    tick (33);
    // Letting go ends the loop only; the song that was running before the hold is not resumed.
    EXPECT_FALSE (processor->ownTransportPlaying.load());
    EXPECT_FALSE (roll->chordFeature->auditionHoldActive);
}

TEST_F (RollChordAuditionTest, TheScopeMarksTheChordUnderThePointer)
{
    // Taken from the middle of the visible area, so that the pointer positions below fall on the
    // grid whatever range the roll shows.
    const int root = roll->yToNoteNumber (roll->getRollContentArea().getCentreY());
    const double r = root;
    const int id = processor->mainSequence.addNote (root + 2, 8.0, 1.0);
    processor->mainSequence.setNoteFinePitch (id, 0.25);
    roll->refreshNoteCache();
    hoverAt (2.0, root);
    EXPECT_EQ (roll->visualizerPitches(), (std::vector<double> { r, r + 4.0, r + 7.0 }));
    // Over a note: the chord it would build, the note's fine pitch kept.
    hoverAt (8.2, root + 2);
    // Only the note itself carries the 0.25. The added tones are counted from its whole pitch,
    // root + 2, which gives root + 6 and root + 9.
    EXPECT_EQ (roll->visualizerPitches(), (std::vector<double> { r + 2.25, r + 6.0, r + 9.0 }));
    // Above the grid, or another tool: not the chord.
    roll->chordFeature->hoverPosition.y = 2.0f;
    EXPECT_TRUE (roll->chordFeature->getStampChordPitches().empty());
    hoverAt (2.0, root);
    roll->setTool (kToolPencil);
    EXPECT_TRUE (roll->chordFeature->getStampChordPitches().empty());
}

} // namespace
} // namespace tq::test
