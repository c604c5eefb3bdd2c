// The header tip and the cursor tip under a stepped clock: delays, placement, flips and clamps,
// the cut-drag and selection-modifier lines, and the modifier poll.

#include "pianoroll/core/RollFixture.h"
#include "app/ToolRegistry.h"

namespace tq::test
{
namespace
{

// Drives the roll's two tips through an injected clock instead of real time and input. A test sets
// a tip through setHeaderTip or getCutToolHint, which stores texts and a show time; the draw calls
// in paintTips compare that time with the clock and set the visible or painted flag, so a paint
// has to follow each clock step before a flag is checked. Keys, pointer and button state come from
// the same clock object, which tests edit in place. The poll tests call pollModifierTip by hand
// rather than wait for its timer. Despite their names, getHeaderTipBounds and clearHeaderTip work
// on the cursor tip, while layoutHeaderTip serves the header tip.
class RollTipsTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->clock = &clock;
        auto& registry = getToolRegistry();
        // The registry is shared by the whole test process, so the binding is kept here and put
        // back in TearDown; the parameterized cases overwrite it.
        savedKind = registry.modifierActions[highlightSelect].modifier;
        s = AppSettings::getInstance().getUiScale();
    }

    void TearDown() override
    {
        getToolRegistry().modifierActions[highlightSelect].modifier = savedKind;
        RollTest::TearDown();
    }

    // Paints the tips into an image of the roll's size; `clip` limits the paint.
    void paintTips (juce::Rectangle<int> clip = {})
    {
        // Each call starts from a transparent image, so any opaque pixel in `last` comes from a
        // tip drawn in that call.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        // An empty rectangle stands for no clip, which makes a plain paintTips() cover the whole
        // roll.
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        roll->drawHeaderTip (g);
        roll->drawCursorTip (g);
        last = image;
    }

    // A point of the note grid with no note under it.
    juce::Point<float> emptyGridPoint() const { return roll->getRollContentArea().getCentre(); }

    SteppedRollClock clock;
    // Result of the latest paintTips call, kept for the pixel checks.
    juce::Image last;
    float s = 1.0f;
    int savedKind = modifierCtrl;
};

// ---- header tip -------------------------------------------------------------------------------

TEST_F (RollTipsTest, HeaderTipShowsAfterItsDelay)
{
    // This anchor's right edge is 600 + 30 = 630 and its top is 200; the bounds below are derived
    // from these two numbers.
    roll->setHeaderTip ({ 600.0f, 200.0f, 30.0f, 20.0f }, "Snap", "Snaps notes to the grid.", "");
    paintTips();
    EXPECT_FALSE (roll->hoverTip.visible);
    // One millisecond short of the 500 ms delay. The next step lands exactly on it, so the
    // comparison with the show time has to be inclusive.
    clock.advance (499.0);
    paintTips();
    EXPECT_FALSE (roll->hoverTip.visible);
    clock.advance (1.0);
    paintTips();
    EXPECT_TRUE (roll->hoverTip.visible);

    // Drawn above the control, right edges aligned, in the body colours.
    const auto b = roll->layoutHeaderTip().bounds;
    EXPECT_FLOAT_EQ (b.getRight(), 630.0f);
    EXPECT_FLOAT_EQ (b.getBottom(), 200.0f - 8.0f * s);
    // Sampled 3 px in from the lower left corner, where the tip's body is expected rather than its
    // text. The alpha check matters as well: an untouched transparent pixel would also count as
    // dark.
    const auto body = last.getPixelAt (static_cast<int> (b.getX() + 3.0f), static_cast<int> (b.getBottom() - 3.0f));
    EXPECT_LT (body.getBrightness(), 0.15f);
    EXPECT_GT (body.getAlpha(), 0xE0);
}

TEST_F (RollTipsTest, SameTextsKeepTheDelayOtherTextsRestartIt)
{
    roll->setHeaderTip ({ 600.0f, 200.0f, 30.0f, 20.0f }, "Snap", "Text", "");
    const double first = roll->hoverTip.showAtMs;
    clock.advance (300.0);
    // Same texts over a moved anchor: the deadline set 300 ms earlier stands, but the anchor still
    // has to follow the control.
    roll->setHeaderTip ({ 640.0f, 200.0f, 30.0f, 20.0f }, "Snap", "Text", "");
    EXPECT_EQ (roll->hoverTip.showAtMs, first);
    EXPECT_FLOAT_EQ (roll->hoverTip.anchor.getX(), 640.0f);
    roll->setHeaderTip ({ 700.0f, 200.0f, 30.0f, 20.0f }, "Loop", "Text", "");
    // The changed title restarts the wait, so the deadline is now 800 ms after the start of the
    // test instead of 500.
    EXPECT_EQ (roll->hoverTip.showAtMs, clock.nowMs + 500.0);
}

TEST_F (RollTipsTest, NearTheTopTheTipGoesBelowTheAnchor)
{
    // With the anchor's top at 10 there is no room above for the gap and the tip, so it hangs from
    // the anchor's bottom edge, 10 + 20 = 30, plus the same scaled gap.
    roll->setHeaderTip ({ 600.0f, 10.0f, 30.0f, 20.0f }, "Snap", "Text", "");
    EXPECT_FLOAT_EQ (roll->layoutHeaderTip().bounds.getY(), 30.0f + 8.0f * s);
}

TEST_F (RollTipsTest, AtTheFarLeftTheTipIsPushedToFour)
{
    // Aligning right edges at 22 would put the left edge of a tip at least 170 px wide (at scale
    // 1) at -148 or less, hence the push to 4.
    roll->setHeaderTip ({ 2.0f, 300.0f, 20.0f, 20.0f }, "Snap", "Text", "");
    EXPECT_FLOAT_EQ (roll->layoutHeaderTip().bounds.getX(), 4.0f);
    // An anchor beyond the right edge tests the opposite clamp, which leaves the same 4 px margin.
    roll->setHeaderTip ({ 2000.0f, 300.0f, 20.0f, 20.0f }, "Snap", "Text", "");
    const auto b = roll->layoutHeaderTip().bounds;
    EXPECT_FLOAT_EQ (b.getX(), static_cast<float> (roll->getWidth()) - b.getWidth() - 4.0f);
}

TEST_F (RollTipsTest, TheTipShrinksToItsContentButNotBelow170)
{
    roll->setHeaderTip ({ 600.0f, 300.0f, 20.0f, 20.0f }, "A", "b", "");
    EXPECT_FLOAT_EQ (roll->layoutHeaderTip().bounds.getWidth(), 170.0f * s);
    roll->setHeaderTip ({ 600.0f, 300.0f, 20.0f, 20.0f }, "A",
                        "A long explanation that wraps over several lines of the bubble, much wider than "
                        "the smallest tip can show in one line of text.",
                        "And an extra line.");
    const auto l = roll->layoutHeaderTip();
    // Width is capped at 300 scaled px, so the long text has to wrap; the extra band takes up
    // height because the fourth argument is not empty this time.
    EXPECT_LE (l.bounds.getWidth(), 300.0f * s);
    EXPECT_GT (l.extraBand, 0.0f);
    EXPECT_GT (l.text.getNumLines(), 1);
}

TEST_F (RollTipsTest, AnExplicitPlacementFlipsAboveWhenItWouldLeaveTheRoll)
{
    roll->setHeaderTip ({ 100.0f, 100.0f, 200.0f, 40.0f }, "Scan", "Text", "");
    // The first three numbers give the tip's x, y and width. The fourth is not the tip's height
    // but the distance to step back when flipping: 146 - 46 = 100, the anchor's top.
    roll->hoverTip.placement = { 100.0f, 146.0f, 260.0f, 46.0f };
    auto b = roll->layoutHeaderTip().bounds;
    EXPECT_FLOAT_EQ (b.getX(), 100.0f);
    EXPECT_FLOAT_EQ (b.getY(), 146.0f);
    EXPECT_FLOAT_EQ (b.getWidth(), 260.0f);

    roll->hoverTip.placement.y = 590.0f;
    b = roll->layoutHeaderTip().bounds;
    // A tip starting at 590 would run out of the roll, so its bottom edge moves to 590 - 46 = 544
    // and its own height is subtracted from there.
    EXPECT_FLOAT_EQ (b.getY(), 590.0f - 46.0f - b.getHeight());
}

TEST_F (RollTipsTest, MovingOffTheAnchorClearsTheHeaderTip)
{
    roll->setHeaderTip ({ 600.0f, 200.0f, 30.0f, 20.0f }, "Snap", "Text", "");
    roll->trackTipsOnMouseMove ({ 610.0f, 210.0f });
    EXPECT_EQ (roll->hoverTip.title, "Snap");
    // x = 500 lies left of the anchor's 600 to 630 span, while the previous point was inside it.
    // Leaving resets the texts and also the show time.
    roll->trackTipsOnMouseMove ({ 500.0f, 210.0f });
    EXPECT_TRUE (roll->hoverTip.title.isEmpty());
    EXPECT_EQ (roll->hoverTip.showAtMs, 0.0);
    EXPECT_TRUE (roll->modTipPoll.isTimerRunning());
    // The mouse moves left the poll timer running, so the test stops it itself.
    roll->modTipPoll.stopTimer();
}

// ---- cursor tip -------------------------------------------------------------------------------

TEST_F (RollTipsTest, CutDragLinesFollowTheKeysAtOnce)
{
    roll->cutDragActive = true;
    const juce::Point<float> at (300.0f, 300.0f);
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    roll->getCutToolHint (at);
    EXPECT_EQ (roll->cursorTip.line1, "Release: delete the part after the cut");
    EXPECT_TRUE (roll->cursorTip.line2.isEmpty());
    EXPECT_TRUE (roll->cursorTip.warning);
    paintTips();
    EXPECT_TRUE (roll->cursorTip.painted) << "shown at once";
    const auto b = roll->getHeaderTipBounds().toNearestInt();
    // The leftmost column at half height lies on the outline, away from the corners.
    EXPECT_EQ (last.getPixelAt (b.getX(), b.getCentreY()).getRed(), 0x7F) << "the warning outline";

    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    roll->getCutToolHint (at);
    EXPECT_EQ (roll->cursorTip.line1, "Release: delete the part before the cut");

    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    roll->getCutToolHint (at);
    EXPECT_EQ (roll->cursorTip.line1, "Release: delete the part after the cut") << "Ctrl wins";

    clock.modifiers = {};
    roll->getCutToolHint (at);
    EXPECT_EQ (roll->cursorTip.line1, "Ctrl at release: delete after");
    EXPECT_EQ (roll->cursorTip.line2, "Shift at release: delete before");
    EXPECT_FALSE (roll->cursorTip.warning);
    // No paint has happened since the first one, yet the flag survives three changes of the lines.
    // A tip with a delay has to earn the flag by waiting.
    EXPECT_TRUE (roll->cursorTip.painted) << "an immediate tip stays painted";
}

// One row of the table: a binding, the keys held, and whether the selection tip should be offered.
struct SelectionCase
{
    // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    int kind;        // the binding of "highlightSelect"
    int held;        // ModifierKeys flags
    bool shown;
    // Key name expected at the start of both lines; left empty where no tip is shown.
    const char* name1;
};

// Adds the table parameter to the tip fixture, whose SetUp and TearDown guard the binding that
// each case changes.
class RollSelectionTipTest : public RollTipsTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P (RollSelectionTipTest, OfferedForTheBoundModifierAlone)
{
    const auto c = GetParam();
    getToolRegistry().modifierActions[highlightSelect].modifier = c.kind;
    clock.modifiers = juce::ModifierKeys (c.held);
    roll->getCutToolHint (emptyGridPoint());
    if (! c.shown)
    {
        EXPECT_TRUE (roll->cursorTip.line1.isEmpty());
        return;
    }
    EXPECT_EQ (roll->cursorTip.line1, juce::String (c.name1) + " + drag: select notes");
    EXPECT_EQ (roll->cursorTip.line2, juce::String (c.name1) + " + right-drag: select points");
    // The selection tip waits 450 ms, unlike the header tip's 500 and the cut-drag lines, which
    // appear at once.
    EXPECT_EQ (roll->cursorTip.showAtMs, clock.nowMs + 450.0);
}

// Both Ctrl bindings offer the tip, but only with Ctrl held alone: Ctrl+Shift is refused. Alt and
// Shift bindings give no tip even while their own key is down.
INSTANTIATE_TEST_SUITE_P (
    Table, RollSelectionTipTest,
    ::testing::Values (SelectionCase { "CtrlHeld", modifierCtrl, juce::ModifierKeys::ctrlModifier, true, "Ctrl" },
                       SelectionCase { "RawCtrlHeld", modifierRawCtrl, juce::ModifierKeys::ctrlModifier, true, "Ctrl" },
                       SelectionCase { "CtrlShiftHeld", modifierCtrl,
                                       juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, false, "" },
                       SelectionCase { "NothingHeld", modifierCtrl, 0, false, "" },
                       SelectionCase { "AltBoundAltHeld", modifierAlt, juce::ModifierKeys::altModifier, false, "" },
                       SelectionCase { "ShiftBoundShiftHeld", modifierShift, juce::ModifierKeys::shiftModifier, false, "" },
                       SelectionCase { "AltBoundCtrlHeld", modifierAlt, juce::ModifierKeys::ctrlModifier, false, "" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollTipsTest, SelectionTipWaitsItsDelayAndNeedsAFreeSpot)
{
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto at = emptyGridPoint();
    roll->getCutToolHint (at);
    paintTips();
    EXPECT_FALSE (roll->cursorTip.painted);
    clock.advance (450.0);
    paintTips();
    EXPECT_TRUE (roll->cursorTip.painted);
    EXPECT_EQ (roll->cursorTip.paintedArea, roll->getHeaderTipBounds().getSmallestIntegerContainer());

    // A clip that leaves part of the tip out does not count as painted.
    paintTips ({ 0, 0, 10, 10 });
    EXPECT_TRUE (roll->cursorTip.painted) << "drawn but not whole: the flag keeps its value";

    // Each entry breaks one condition. The loop then restores all of them and expects the tip
    // back, so every entry starts from a state in which it alone can suppress the tip.
    for (const auto& block : std::vector<std::function<void()>> {
             [this] { roll->tool = kToolCut; }, [this] { roll->preferencesOpen = true; },
             [this] { roll->shortcutOverlayOpen = true; }, [this] { clock.buttonDown = true; },
             [this] { clock.pointerOver = false; } })
    {
        block();
        roll->getCutToolHint (at);
        EXPECT_TRUE (roll->cursorTip.line1.isEmpty());
        roll->tool = kToolPencil;
        roll->preferencesOpen = roll->shortcutOverlayOpen = clock.buttonDown = false;
        clock.pointerOver = true;
        roll->getCutToolHint (at);
        EXPECT_FALSE (roll->cursorTip.line1.isEmpty());
    }

    roll->getCutToolHint ({ 20.0f, 300.0f });  // over the keyboard column
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty());
    // Starting half a beat before the point and lasting one beat, the note has the point at its
    // middle.
    seq.addNote (roll->yToNoteNumber (at.y), roll->xToBeat (at.x) - 0.5, 1.0);
    // The sequence was edited directly, so the roll's note cache is refreshed before the hint
    // looks for a note under the point.
    roll->refreshNoteCache();
    roll->getCutToolHint (at);
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty()) << "over a note";
}

TEST_F (RollTipsTest, CursorTipFlipsAndClamps)
{
    roll->cutDragActive = true;
    // The normal place is 24 px right of and 2 px above the pointer: (300, 300) gives (324, 298).
    roll->getCutToolHint ({ 300.0f, 300.0f });
    auto b = roll->getHeaderTipBounds();
    EXPECT_FLOAT_EQ (b.getX(), 324.0f);
    EXPECT_FLOAT_EQ (b.getY(), 298.0f);

    // Near the lower right corner both axes flip, so the tip ends 6 px before the pointer: right
    // edge 1034, bottom edge 589.
    roll->getCutToolHint ({ 1040.0f, 595.0f });
    b = roll->getHeaderTipBounds();
    EXPECT_FLOAT_EQ (b.getRight(), 1040.0f - 6.0f);
    EXPECT_FLOAT_EQ (b.getBottom(), 595.0f - 6.0f);

    // The 2 px lift would give y = -2; the clamp holds it at 2.
    roll->getCutToolHint ({ 300.0f, 0.0f });
    EXPECT_FLOAT_EQ (roll->getHeaderTipBounds().getY(), 2.0f);
}

TEST_F (RollTipsTest, ClearingRemovesEverything)
{
    roll->cutDragActive = true;
    roll->getCutToolHint ({ 300.0f, 300.0f });
    paintTips();
    // Without a painted tip first, the false flag checked below would prove nothing.
    ASSERT_TRUE (roll->cursorTip.painted);
    roll->clearHeaderTip();
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty());
    EXPECT_FALSE (roll->cursorTip.painted);
    EXPECT_TRUE (roll->cursorTip.paintedArea.isEmpty());
    EXPECT_EQ (roll->cursorTip.showAtMs, 0.0);
}

// ---- poll -------------------------------------------------------------------------------------

TEST_F (RollTipsTest, PollFollowsTheKeysAndStopsWhenThePointerLeaves)
{
    roll->modTipPoll.startTimer (33);
    // The poll has no mouse event to read, so it takes the position from the clock.
    clock.pointer = emptyGridPoint();
    roll->pollModifierTip();
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty());

    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    roll->pollModifierTip();
    // 2 is the raw value of juce::ModifierKeys::ctrlModifier; the roll remembers the flags it last
    // saw.
    EXPECT_EQ (roll->tipModifiers, 2);
    EXPECT_EQ (roll->cursorTip.line1, "Ctrl + drag: select notes");
    EXPECT_TRUE (roll->modTipPoll.isTimerRunning());

    clock.modifiers = {};
    roll->pollModifierTip();
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty());

    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // Brings the tip back so that the pointer leaving has something to clear.
    roll->pollModifierTip();
    clock.pointerOver = false;
    roll->pollModifierTip();
    EXPECT_FALSE (roll->modTipPoll.isTimerRunning());
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty());
}

TEST_F (RollTipsTest, AKeyChangeUpdatesTheTip)
{
    clock.pointer = emptyGridPoint();
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // A key event carries no position either; the pointer set on the clock decides where the tip
    // is offered.
    roll->modifierKeysChanged (clock.modifiers);
    EXPECT_EQ (roll->cursorTip.line2, "Ctrl + right-drag: select points");
    clock.modifiers = {};
    roll->modifierKeysChanged (clock.modifiers);
    EXPECT_TRUE (roll->cursorTip.line1.isEmpty());
}

TEST_F (RollTipsTest, PollKeepsRunningDuringACutDragOutsideTheRoll)
{
    roll->modTipPoll.startTimer (33);
    roll->cutDragActive = true;
    // The pointer leaving normally ends the poll, but during a cut drag the keys still decide
    // which part a release deletes, so polling and the lines go on.
    clock.pointerOver = false;
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    roll->pollModifierTip();
    EXPECT_TRUE (roll->modTipPoll.isTimerRunning());
    EXPECT_EQ (roll->cursorTip.line1, "Release: delete the part before the cut");
    roll->modTipPoll.stopTimer();
}

} // namespace
} // namespace tq::test
