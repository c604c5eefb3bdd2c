// The MIDI trigger dialog in the roll: the default cue, the hand-over to the processor on each
// change and on closing (which ends learning), pop-out and dock, the selection range, and the
// docked geometry. Needs a display for the pop-out window.

#include "pianoroll/core/RollProcessorFixture.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include "pianoroll/playback/MidiTriggerDialog.h"
#include "pianoroll/playback/TriggerPopoutWindow.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Runs the dialog against a real processor. The dialog edits its own copy of the cues and
// switches, and these reach the processor through onCuesChanged or on closing.
class RollTriggerWindowTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
    }

    void TearDown() override
    {
        // The dialog is closed and the posted deletes are run while the roll and the processor
        // still exist; the base class takes those down afterwards.
        roll->closeMidiTriggerDialog();
        settle();
        RollProcessorTest::TearDown();
    }

    // Lets the posted deletes run.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    MidiTriggerDialog& open()
    {
        roll->showMidiTriggerDialog();
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_NE (roll->triggerDialog, nullptr);
        return *roll->triggerDialog;
    }
};

TEST_F (RollTriggerWindowTest, AnEmptyCueListOpensWithTheDefaultCueDockedAtTheRight)
{
    auto& d = open();
    ASSERT_EQ (d.cues.size(), 1u);
    const auto& cue = d.cues[0];
    EXPECT_EQ (cue.name, "Trigger 1");
    EXPECT_EQ (cue.note, 60);
    EXPECT_TRUE (cue.allOctaves);
    EXPECT_TRUE (cue.anyKey);
    EXPECT_TRUE (cue.enabled);
    EXPECT_DOUBLE_EQ (cue.endBeat, -1.0);
    // Opening the dialog must not change the processor: the default cue exists in the dialog alone
    // so far.
    EXPECT_TRUE (processor->triggerCues.empty()) << "it reaches the processor with the first change";
    EXPECT_EQ (d.getParentComponent(), roll.get());
    EXPECT_EQ (d.processor, processor.get());
    EXPECT_DOUBLE_EQ (d.playbackEndBeat, roll->getPlaybackEndBeat());
    EXPECT_EQ (d.getY(), (roll->getHeight() - d.getHeight()) / 2);
}

TEST_F (RollTriggerWindowTest, DockedGeometryAtOneAndAHalfScale)
{
    auto& s = AppSettings::getInstance();
    // The settings are one shared instance. They and the roll's size are set before the dialog
    // opens, so that the docked geometry is worked out from them.
    s.pluginContext = false;
    s.uiScale = 150;
    roll->setSize (1200, 700);
    auto& d = open();
    EXPECT_EQ (d.getWidth(), 738);
    // The right edge is at 410 + 738 = 1148, which leaves 52 px to the edge of the roll.
    EXPECT_EQ (d.getX(), 410);
}

TEST_F (RollTriggerWindowTest, ChangesAndClosingHandTheCuesOver)
{
    auto& d = open();
    auto cue = makeDefaultTriggerCue();
    cue.name = "Verse";
    cue.note = 48;
    // The new cue joins the default one, so it has index 1, the index learnCueIndex names below.
    d.cues.push_back (cue);
    d.triggerEnabled = false;
    d.triggerTieAtLoop = true;
    d.learnCueIndex = 1;
    // Until this call the edits above are known to the dialog alone.
    d.onCuesChanged();
    ASSERT_EQ (processor->triggerCues.size(), 2u);
    EXPECT_EQ (processor->triggerCues[1].name, "Verse");
    EXPECT_TRUE (processor->triggerTieAtLoop.load());
    EXPECT_EQ (processor->getCueBeingTaught(), 1);
    // The trigger switch is off here, so it is the learning that sets the mode.
    EXPECT_EQ (roll->playbackMode, 1) << "a cue waiting for its note puts the roll in TRIGGER";
    EXPECT_EQ (processor->block.playbackMode.load(), 1);

    // Closing ends learning and drops a learned note not yet applied; the mode follows the switch.
    ASSERT_TRUE (processor->requestTriggerLearn (1, 50, processor->getLearnToken()));  // a note arrived
    ASSERT_FALSE (processor->requestTriggerLearn (1, 51, processor->getLearnToken())) << "one waits at a time";
    // The list is shortened without calling onCuesChanged. The single cue found in the processor
    // afterwards shows that closing hands the list over by itself.
    d.cues.pop_back();
    // The roll lets go of the dialog at once, so d must not be used from here on.
    d.onClose();
    EXPECT_EQ (roll->triggerDialog, nullptr);
    EXPECT_EQ (processor->getCueBeingTaught(), -1);
    // A request is refused while another one waits, so this one being accepted proves that the
    // earlier note is gone.
    EXPECT_TRUE (processor->requestTriggerLearn (0, 52, processor->getLearnToken())) << "the waiting note was dropped";
    EXPECT_EQ (processor->triggerCues.size(), 1u);
    // Learning is over and the switch is off, so nothing holds the trigger mode any longer.
    EXPECT_EQ (roll->playbackMode, 0);
    EXPECT_EQ (processor->block.playbackMode.load(), 0);
    settle();

    // The gear twice: open, then close with the switch on.
    open().triggerEnabled = true;
    // The call toggles: with the dialog already open it closes it, and the switch set just before
    // is handed over on the way.
    roll->showMidiTriggerDialog();
    EXPECT_EQ (roll->triggerDialog, nullptr);
    EXPECT_TRUE (processor->triggerEnabled.load());
    EXPECT_EQ (roll->playbackMode, 1);
}

TEST_F (RollTriggerWindowTest, PopOutAndTheWindowsCloseButtonDocks)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    ForgivingXErrors forgiving;
    PausedLeakCheck paused;
    auto& d = open();
    roll->toggleTriggerPopOut();
    ASSERT_NE (roll->triggerPopoutWindow, nullptr);
    auto& window = *roll->triggerPopoutWindow;
    EXPECT_TRUE (d.poppedOut);
    EXPECT_NE (d.getParentComponent(), roll.get());
    // The same dialog object moves into the window, so its edits survive and d stays valid through
    // pop-out and docking.
    EXPECT_EQ (window.getContentComponent(), &d);
    EXPECT_EQ (window.getName(), "MIDI Triggers - Tonquill");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.isAlwaysOnTop(), AppSettings::getInstance().detachedSynthOnTop);

    // The window's close button docks the dialog instead of closing it. The window reference must
    // not be used after this call.
    window.closeButtonPressed();
    EXPECT_EQ (roll->triggerPopoutWindow, nullptr);
    ASSERT_NE (roll->triggerDialog, nullptr);
    EXPECT_FALSE (d.poppedOut);
    EXPECT_EQ (d.getParentComponent(), roll.get());
    settle();

    // Closing while popped out takes the window too.
    roll->toggleTriggerPopOut();
    ASSERT_NE (roll->triggerPopoutWindow, nullptr);
    // Unlike the window's own button, this ends both the window and the dialog.
    roll->closeMidiTriggerDialog();
    EXPECT_EQ (roll->triggerPopoutWindow, nullptr);
    EXPECT_EQ (roll->triggerDialog, nullptr);
    settle();
}

TEST_F (RollTriggerWindowTest, SelectionRangeRules)
{
    auto& seq = processor->mainSequence;
    const int a = seq.addNote (60, 2.0, 1.0);
    const int b = seq.addNote (62, 6.0, 2.0);
    using Range = std::pair<double, double>;
    // The pair (-1, -1) stands for no range.
    EXPECT_EQ (roll->getTriggerSelectionRange(), Range (-1.0, -1.0));
    roll->selectedNoteIds = { a, b };
    // From the earliest start to the latest end, 6 + 2 = 8; the gap between the two notes does not
    // matter.
    EXPECT_EQ (roll->getTriggerSelectionRange(), Range (2.0, 8.0));
    // The time selection starts at 4, not 2, which tells the two sources apart even though both
    // end at 8.
    roll->timeSelectionActive = true;
    roll->timeSelectionStart = 4.0;
    roll->timeSelectionEnd = 8.0;
    EXPECT_EQ (roll->getTriggerSelectionRange(), Range (4.0, 8.0)) << "the time selection wins";
    roll->timeSelectionEnd = 4.0;  // empty: the notes again
    EXPECT_EQ (roll->getTriggerSelectionRange(), Range (2.0, 8.0));
    // The dialog gives the same answer as the roll.
    EXPECT_EQ (open().getSelectionRange(), Range (2.0, 8.0));
}

} // namespace
} // namespace tq::test
