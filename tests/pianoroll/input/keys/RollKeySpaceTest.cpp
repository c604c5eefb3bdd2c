// Space, Escape and the computer keyboard with a real processor: transport, count-in, the
// host's transport, the Stamp tool's audition latch and its debounce, and panic.

#include "RollKeyTestKeys.h"
#include "RollKeyboardFixture.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Drives the Space key, Escape and the audition key against a real processor, with every outward
// call of interest replaced by a counter. SetUp installs the hooks, a test sets processor flags
// and members such as previewExists, and space() sends the key. Playback is never started by these
// hooks: toggles just records the beat asked for, so a test that needs a running transport sets
// the processor's flag itself. Time comes from the stepped clock inherited from the base fixture,
// which lets the debounce be tested without waiting.
class RollSpaceKeyTest : public RollKeyboardTest
{
protected:
    void SetUp() override
    {
        // Has to come first, since the lines below already use roll.
        RollKeyboardTest::SetUp();
        getToolRegistry().resetToDefaults();
        auto& s = AppSettings::getInstance();
        savedCountIn = s.recordCountIn;
        savedOffset = s.followOffset;
        roll->onTogglePlayback = [this] (double beat) { toggles.push_back (beat); };
        roll->timerHooks.forwardSpaceToHost = [this] { ++forwarded; };
        auto& h = roll->keyCommands.hooks;
        // The hooks read the members when they are called, not now, so a test can flip
        // previewExists or auditionKeyHeld between two presses.
        h.stampPreviewExists = [this] { return previewExists; };
        h.auditionKeyHeld = [this] { return auditionKeyHeld; };
        h.latchStampAudition = [this] { ++latches; };
        roll->inputHooks.sendAuditionNoteOffs = [this] { ++noteOffs; };
    }

    void TearDown() override
    {
        // The settings object outlives the test, so its values go back to what SetUp found. This
        // and the processor flags come before the base TearDown, while the processor is still
        // there.
        auto& s = AppSettings::getInstance();
        s.recordCountIn = savedCountIn;
        s.followOffset = savedOffset;
        processor->hostPlaying = false;
        processor->ownTransportPlaying = false;
        processor->outputEnabled = true;
        processor->recordingArmed = false;
        getToolRegistry().resetToDefaults();
        RollKeyboardTest::TearDown();
    }

    bool space() { return roll->keyPressed (codeKey (juce::KeyPress::spaceKey)); }

    // Counts MIDI "All Notes Off" messages: a control change (status 0xB0 to 0xBF) for controller
    // 123. The mask drops the channel, so B0 7B 00 and B3 7B 00 both count.
    static int allNotesOffCount (const MidiBytes& events)
    {
        return static_cast<int> (std::count_if (events.begin(), events.end(), [] (const std::vector<juce::uint8>& m)
                                                { return m.size() == 3 && (m[0] & 0xf0) == 0xb0 && m[1] == 123; }));
    }

    // The beat passed to each onTogglePlayback call, in order; its size is the number of calls.
    std::vector<double> toggles;
    int forwarded = 0, latches = 0, noteOffs = 0;
    bool previewExists = false, auditionKeyHeld = false;
    bool savedCountIn = true;
    double savedOffset = 0.0;
};

// Space is used up even though nothing can play, so it doesn't pass on to another handler; the
// banner tells the user why it is silent.
TEST_F (RollSpaceKeyTest, OutputOffShowsTheBannerAndPlaysNothing)
{
    processor->outputEnabled = false;
    EXPECT_TRUE (space());
    EXPECT_TRUE (toggles.empty());
    EXPECT_EQ (roll->canvas.bannerTitle, "Output is disabled");
}

TEST_F (RollSpaceKeyTest, SpaceStartsAtThePlayheadAndStopsWhilePlaying)
{
    roll->ruler.pastePosition = 3.0;
    EXPECT_TRUE (space());
    // Set by hand because the callback only records. Without it the second Space would look like
    // another start.
    processor->ownTransportPlaying = true;
    EXPECT_TRUE (space());
    // Starting passes the playhead beat, 3.0; stopping passes 0.0.
    EXPECT_EQ (toggles, (std::vector<double> { 3.0, 0.0 }));
}

TEST_F (RollSpaceKeyTest, CountInUsesTheProcessorsTempoAndTheForwardFlag)
{
    // One click per beat: 60000 ms divided by 60 BPM gives the 1000 ms interval checked below.
    processor->tempoBpm = 60.0;
    roll->setTool (kToolPerform);
    roll->spaceBarDAW = true;
    EXPECT_TRUE (space());
    // A reference, so the check after the second Space sees the live state and not a copy from
    // before the cancel.
    const auto& c = roll->timerState.countIn;
    EXPECT_TRUE (c.active);
    EXPECT_DOUBLE_EQ (c.intervalMs, 1000.0);
    EXPECT_EQ (c.clicksLeft, 3);
    // The count-in remembers that Space is meant for the host. Nothing has been forwarded yet, and
    // since the count-in is cancelled, nothing is.
    EXPECT_TRUE (c.forwardSpace);
    EXPECT_TRUE (toggles.empty());
    EXPECT_TRUE (space());  // cancels it
    EXPECT_FALSE (c.active);
    EXPECT_EQ (forwarded, 0);
}

// The first fields after the name set up the roll while the host is playing; the last four are the
// expected results of one Space: times forwarded to the host, the "Stopped your DAW" banner, own
// playback toggles, and a running count-in.
struct HostCase
{
    const char* name;
    bool spaceBarDaw;
    int playbackMode;
    bool perform;
    int forwarded;
    bool banner;
    size_t toggles;
    bool countIn;
};

class RollSpaceHostTest : public RollSpaceKeyTest, public ::testing::WithParamInterface<HostCase>
{
};

TEST_P (RollSpaceHostTest, WhileTheHostPlays)
{
    const auto c = GetParam();
    processor->hostPlaying = true;
    roll->spaceBarDAW = c.spaceBarDaw;
    roll->playbackMode = c.playbackMode;
    if (c.perform)
        roll->setTool (kToolPerform);
    EXPECT_TRUE (space());
    EXPECT_EQ (forwarded, c.forwarded);
    // Compares two booleans, so the cases without a banner fail if it shows up.
    EXPECT_EQ (roll->canvas.bannerTitle == "Stopped your DAW", c.banner);
    EXPECT_EQ (toggles.size(), c.toggles);
    EXPECT_EQ (roll->timerState.countIn.active, c.countIn);
}

// With playback mode 0 a playing host gets the Space, and the banner appears unless Space is set
// to target the host anyway. Mode 1 plays in the roll itself. The Perform tool starts its count-in
// only in the case where Space targets the host; otherwise the key stops the host first, as
// without the tool.
INSTANTIATE_TEST_SUITE_P (
    Cases, RollSpaceHostTest,
    ::testing::Values (HostCase { "passedToTheHost", false, 0, false, 1, true, 0, false },
                       HostCase { "triggerModePlays", false, 1, false, 0, false, 1, false },
                       HostCase { "spaceTargetsTheHost", true, 0, false, 1, false, 0, false },
                       HostCase { "countInPassedToTheHost", false, 0, true, 1, true, 0, false },
                       HostCase { "countInWithSpaceToHost", true, 0, true, 0, false, 0, true }),
    [] (const auto& info) { return std::string (info.param.name); });

// Three presses at 0, 150 and 250 ms. The first latches, the second falls inside the 200 ms window
// and is dropped, the third releases. The third comes only 100 ms after the dropped one, so the
// window must be measured from the last press that counted; a dropped press doesn't extend it.
TEST_F (RollSpaceKeyTest, StampSpaceLatchesThenReleasesAndDebounces)
{
    roll->setTool (kToolStamp);
    previewExists = true;
    EXPECT_TRUE (space());
    EXPECT_TRUE (roll->keyCommands.spaceLatched);
    EXPECT_TRUE (roll->keyCommands.spaceLatchMark);
    EXPECT_EQ (latches, 1);
    EXPECT_EQ (toggles.size(), 1u);  // rule C runs after the latch

    clock.advance (150.0);
    // Empties the ring, so the count of 14 further down covers just what was posted from here on.
    takeUiEvents();
    EXPECT_TRUE (space());  // within 200 ms: nothing at all
    EXPECT_TRUE (roll->keyCommands.spaceLatched);
    EXPECT_EQ (toggles.size(), 1u);
    EXPECT_EQ (noteOffs, 0);

    clock.advance (100.0);
    EXPECT_TRUE (space());  // Space on its own latch releases it, then runs rule C
    EXPECT_FALSE (roll->keyCommands.spaceLatched);
    EXPECT_FALSE (roll->keyCommands.spaceLatchMark);
    EXPECT_EQ (noteOffs, 1);
    EXPECT_EQ (allNotesOffCount (takeUiEvents()), 14);
    EXPECT_EQ (toggles.size(), 2u);
}

// While the audition key is down, Space is claimed but neither latches nor toggles playback.
TEST_F (RollSpaceKeyTest, HeldAuditionKeyBlocksSpace)
{
    roll->setTool (kToolStamp);
    previewExists = true;
    auditionKeyHeld = true;
    EXPECT_TRUE (space());
    EXPECT_FALSE (roll->keyCommands.spaceLatched);
    EXPECT_TRUE (toggles.empty());
}

TEST_F (RollSpaceKeyTest, LatchMarkClearsWithEscapeAndToolChange)
{
    roll->setTool (kToolStamp);
    previewExists = true;
    space();
    EXPECT_TRUE (roll->keyCommands.spaceLatchMark);
    EXPECT_TRUE (roll->keyPressed (codeKey (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (roll->keyCommands.spaceLatched);
    EXPECT_FALSE (roll->keyCommands.spaceLatchMark);
    EXPECT_TRUE (processor->block.panicRequested.load());

    // Moves past the 200 ms debounce window; without this the next Space would be dropped and no
    // latch would be set for the tool change to clear.
    clock.advance (500.0);
    space();
    EXPECT_TRUE (roll->keyCommands.spaceLatchMark);
    EXPECT_TRUE (roll->keyPressed (charKey ('v')));  // Pencil
    EXPECT_FALSE (roll->keyCommands.spaceLatchMark);
    EXPECT_FALSE (roll->keyCommands.spaceLatched);
}

// The audition key takes over from a Space latch: it sends note-offs once, clears the mark and
// previews the chord. A repeat while held is still used but previews nothing more.
TEST_F (RollSpaceKeyTest, AuditionKeyStartsTheChordPreviewAndEndsTheSpaceLatch)
{
    int held = 0, previews = 0;
    auto& h = roll->keyCommands.hooks;
    h.holdAuditionKey = [&held] (int) { ++held; };
    h.auditionChordPreview = [&previews] { ++previews; };
    roll->setTool (kToolStamp);
    previewExists = true;
    space();
    // An ASSERT, because the rest of the test means nothing without a latch to end.
    ASSERT_TRUE (roll->keyCommands.spaceLatchMark);
    const auto auditionKey = roll->getStampAuditionKey();
    EXPECT_TRUE (roll->keyPressed (auditionKey));
    EXPECT_EQ (held, 1);
    EXPECT_EQ (previews, 1);
    EXPECT_EQ (noteOffs, 1);
    EXPECT_FALSE (roll->keyCommands.spaceLatchMark);
    auditionKeyHeld = true;  // auto-repeat of the held key
    EXPECT_TRUE (roll->keyPressed (auditionKey));
    EXPECT_EQ (previews, 1);
    roll->setTool (kToolPencil);  // other tools: the key is Space's
    auditionKeyHeld = false;
    roll->keyPressed (auditionKey);
    EXPECT_EQ (previews, 1);
}

TEST_F (RollSpaceKeyTest, EscapePanicForgetsHeldNotesWithoutNoteOffs)
{
    roll->canvas.keyboardMidiActive = true;
    ASSERT_TRUE (pressKey ('z'));
    // Removes what pressing Z posted, so the empty ring at the end speaks for Escape alone.
    takeUiEvents();
    roll->keysInput.previewNote = 64;
    EXPECT_TRUE (roll->keyPressed (codeKey (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (processor->block.panicRequested.load());
    EXPECT_TRUE (roll->computerKeyboard.heldNotes.empty());
    // -1 means no preview note. The held notes and the preview are forgotten by the roll without
    // posting anything; silencing is left to the panic request.
    EXPECT_EQ (roll->keysInput.previewNote, -1);
    EXPECT_TRUE (takeUiEvents().empty());
}

// With keyboard MIDI on, plain letters and digits are used up by the keyboard, so P doesn't pick
// the Point tool and plain Z doesn't zoom. Ctrl+Z still reaches undo.
TEST_F (RollSpaceKeyTest, KeyboardMidiKeepsLettersButCtrlZStillUndoes)
{
    roll->canvas.keyboardMidiActive = true;
    roll->processor->mainSequence.addNoteCopy (makeNote (60, 0.0, 1.0));
    // The undo step is taken between the two notes, so undoing goes from two notes back to one.
    roll->processor->mainSequence.pushUndo();
    roll->processor->mainSequence.addNoteCopy (makeNote (62, 1.0, 1.0));
    // The notes were added directly to the sequence, so the roll's cached copy has to be brought
    // up to date.
    roll->refreshNoteCache();
    for (const auto c : { 'p', 'q', 'z', '5' })
        EXPECT_TRUE (roll->keyPressed (charKey (c))) << static_cast<char> (c);
    EXPECT_EQ (roll->getTool(), kToolPencil);
    EXPECT_TRUE (roll->keyPressed (charKey ('z', kCtrlKey)));
    EXPECT_EQ (roll->processor->mainSequence.shareNotes()->size(), 1u);
}

} // namespace
} // namespace tq::test
