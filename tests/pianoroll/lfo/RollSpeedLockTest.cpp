// The speed lock of a pitch LFO region, the audition-while-playing rule and the full-screen
// query of the roll's window.

#include "pianoroll/commands/RollPointActionsFixture.h"
#include "app/AppSettings.h"
#include "ui/RollUtilities.h"
#include "support/DisplayRequirement.h"

namespace tq::test
{
namespace
{

// Checks three rules around the roll: how a speed lock toggle changes a region's stored value,
// when notes may sound during playback, and when a component counts as being in a full-screen
// window. The lock tests build a note with one region, make that region active and toggle, then
// compare value, hint and undo depth. The audition test sets the application setting and the
// processor's flags together for each row, because the answer depends on their combination.
struct LockCase
{
    int stored;
    bool endLock;
    int expected;
    const char* hint;
};

// Values 0, 1 and 2 mean START, END and BOTH. The toggle flips the lock named by endLock, and
// turning off the sole lock switches to the other one, so one lock is left in each row. For
// example, 0 with the start toggle gives 1, while 0 with the end toggle adds END and gives 2.
const LockCase kLockCases[] = {
    { 0, false, 1, "Speed lock: END - the wave arrives cleanly at the end" },
    { 0, true, 2, "Speed lock: BOTH - the cycle count is kept (clean at both ends with a whole count)" },
    { 1, false, 2, "Speed lock: BOTH - the cycle count is kept (clean at both ends with a whole count)" },
    { 1, true, 0, "Speed lock: START - the wave leaves the start cleanly" },
    { 2, false, 1, "Speed lock: END - the wave arrives cleanly at the end" },
    { 2, true, 0, "Speed lock: START - the wave leaves the start cleanly" },
    { -3, true, 2, "Speed lock: BOTH - the cycle count is kept (clean at both ends with a whole count)" },  // read as START
    { 7, false, 1, "Speed lock: END - the wave arrives cleanly at the end" },                               // read as BOTH
};

class RollSpeedLockTest : public RollPointActionsTest
{
protected:
    // The single region spans the note's three points, from index 0 to index 2, and the anchor is
    // stored unchecked so that values such as -3 and 7 reach the toggle.
    int noteWithLfo (int anchor)
    {
        auto n = curve (60, 0.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } });
        NoteLfo lfo;
        lfo.t0 = 0.0;
        lfo.t1 = 1.0;
        lfo.ai0 = 0;
        lfo.ai1 = 2;
        lfo.sa = anchor;
        n.LFO.push_back (lfo);
        return add (n);
    }
};

} // namespace

TEST_F (RollSpeedLockTest, TogglesEachLockWithOneUndoStepAndItsHint)
{
    for (const auto& c : kLockCases)
    {
        const int id = noteWithLfo (c.stored);
        roll->hits.activeLfoSegment = { id, 0 };
        // Read after the note is added, so the difference of one below counts the toggle alone.
        const int depth = seq().getUndoDepth();
        roll->toggleSpeedLock (c.endLock);
        EXPECT_EQ (note (id)->LFO[0].sa, c.expected) << c.stored << " " << c.endLock;
        EXPECT_EQ (roll->statusText, c.hint);
        EXPECT_EQ (seq().getUndoDepth(), depth + 1);
        seq().undo();
        EXPECT_EQ (note (id)->LFO[0].sa, c.stored) << "undo restores the stored value";
        seq().removeNoteById (id);
    }
}

TEST_F (RollSpeedLockTest, NoActiveRegionOrAGoneNoteChangesNothing)
{
    const int id = noteWithLfo (0);
    const int depth = seq().getUndoDepth();
    // The three misses are no region at all, index 1 on a note whose one region has index 0, and a
    // note id that does not exist.
    for (const RollHit& hit : { RollHit { -1, -1 }, RollHit { id, 1 }, RollHit { id + 99, 0 } })
    {
        roll->hits.activeLfoSegment = hit;
        roll->toggleSpeedLock (false);
    }
    EXPECT_EQ (note (id)->LFO[0].sa, 0);
    EXPECT_EQ (seq().getUndoDepth(), depth);
    EXPECT_TRUE (roll->statusText.isEmpty());
}

TEST_F (RollSpeedLockTest, AuditionWhilePlayingFollowsTheSettingThePreviewAndTheHost)
{
    auto& settings = AppSettings::getInstance();
    const bool saved = settings.auditionWhilePlaying;
    struct Case { bool setting, hostPlays, preview; int previewMode; bool expected; };
    // The setting alone allows audition. With it off and no preview, a playing host forbids it.
    // With a preview active its mode decides: modes 1 and 2 allow it even while the host plays,
    // and mode 3 forbids it even though the host is stopped.
    const Case cases[] = {
        { true, true, false, 0, true },   { false, false, false, 0, true }, { false, true, false, 0, false },
        { false, true, true, 1, true },   { false, true, true, 2, true },   { false, false, true, 3, false },
    };
    for (const auto& c : cases)
    {
        settings.auditionWhilePlaying = c.setting;
        processor->hostPlaying.store (c.hostPlays);
        processor->previewActive.store (c.preview);
        processor->ownTransportPlaying.store (c.preview);
        processor->previewMode.store (c.previewMode);
        EXPECT_EQ (roll->canAuditionWhilePlaying(), c.expected)
            << c.setting << c.hostPlays << c.preview << " mode " << c.previewMode;
    }
    // The flags go back to idle and the setting to its saved value, since AppSettings is shared by
    // the whole program.
    processor->previewActive.store (false);
    processor->ownTransportPlaying.store (false);
    processor->hostPlaying.store (false);
    settings.auditionWhilePlaying = saved;
}

TEST (RollWindowTest, FullScreenOnlyForAResizableTopLevelWindow)
{
    // This test has no fixture, so it starts JUCE itself. Declared first, the initialiser outlives
    // the components below.
    const juce::ScopedJuceInitialiser_GUI gui;
    TQ_SKIP_WITHOUT_DISPLAY();
    juce::Component bare, child;
    bare.addAndMakeVisible (child);
    EXPECT_FALSE (isTopLevelWindowFullScreen (child));

    juce::ResizableWindow window ("roll", false);  // off the desktop: no display needed
    juce::Component content;
    // The window does not own the content, which lives on the stack, and false keeps it from
    // resizing to fit.
    window.setContentNonOwned (&content, false);
    EXPECT_FALSE (isTopLevelWindowFullScreen (content));
    window.setFullScreen (true);  // off the desktop the window keeps the flag itself
    EXPECT_TRUE (isTopLevelWindowFullScreen (content));
    EXPECT_TRUE (isTopLevelWindowFullScreen (window));
}

} // namespace tq::test
