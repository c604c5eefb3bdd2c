// Presses around the canvas through the press chain: the image overlay's panel, the shortcut
// sheet and its key-binding editor, the ruler with its loop and cue markers, and the keyboard
// column; plus the pure rules they use.

#include "RollPressFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "app/ToolRegistry.h"

namespace tq::test
{
namespace
{

// Tests the rules behind the controls around the canvas with tables of numbers, then sends presses
// through the roll and checks the state they leave. Many controls can be hit only where drawing
// has put their rectangles, so tests either paint the control offscreen first, set its rectangle
// by hand or compute the point from the panel's layout. Key bindings and settings are shared by
// the whole process, which is why the fixture resets or restores them around a test. The last test
// uses a fixture with a real processor and reads back the MIDI events that keyboard presses queue.
TEST (RollChromePressRules, ImageOverlaySliderMap)
{
    struct Case { int slider; float n; bool locked; float opacity; double beat; double note; float scaleX, scaleY; };
    // Slider 0 is opacity, held to 0..1, so 1.5 gives 1. Slider 1 is the beat: 0.25 of 64 beats is
    // 16. Slider 2 runs the note from -20 to 147. Sliders 3 and 4 are the two scales, from 0.1 to
    // 10; with the lock on, either one moves both, and with it off the other stays at 1.
    const Case cases[] = {
        { 0, 0.0f, true, 0.0f, 0.0, 60.0, 1.0f, 1.0f },       { 0, 1.5f, true, 1.0f, 0.0, 60.0, 1.0f, 1.0f },
        { 1, 0.25f, true, 0.5f, 16.0, 60.0, 1.0f, 1.0f },     { 2, 0.0f, true, 0.5f, 0.0, -20.0, 1.0f, 1.0f },
        { 2, 1.0f, true, 0.5f, 0.0, 147.0, 1.0f, 1.0f },      { 3, 0.0f, false, 0.5f, 0.0, 60.0, 0.1f, 1.0f },
        { 3, 1.0f, true, 0.5f, 0.0, 60.0, 10.0f, 10.0f },     { 4, 1.0f, true, 0.5f, 0.0, 60.0, 10.0f, 10.0f },
        { 4, -1.0f, false, 0.5f, 0.0, 60.0, 1.0f, 0.1f },
    };
    for (const auto& c : cases)
    {
        // A new picture for each case, so the fields a slider must not touch are compared with
        // their starting values.
        RollOverlayPicture pic;
        pic.aspectLocked = c.locked;
        applyImageOverlaySlider (pic, c.slider, c.n, 64);
        const auto where = testing::Message() << "slider " << c.slider << " at " << c.n;
        EXPECT_FLOAT_EQ (pic.opacity, c.opacity) << where;
        EXPECT_DOUBLE_EQ (pic.beat, c.beat) << where;
        EXPECT_NEAR (pic.note, c.note, 1e-4) << where;
        EXPECT_NEAR (pic.scaleX, c.scaleX, 1e-5) << where;
        EXPECT_NEAR (pic.scaleY, c.scaleY, 1e-5) << where;
    }
}

TEST (RollChromePressRules, CueMarkerDragLimits)
{
    struct Case { CueMarker marker; double beat; double start, end, loopBack, length; };
    // The cue starts as 4 to 8. Its start cannot go below 0, its end stops one beat after the
    // start (1 becomes 5), and its loop-back point stops a quarter beat after the start (2 becomes
    // 4.25). Moving either end recomputes the length, as in 8 - 2.5 = 5.5, while moving the
    // loop-back point leaves it at 4. A loop-back of -1 means none is set.
    const Case cases[] = {
        { CueMarker::start, -3.0, 0.0, 8.0, -1.0, 8.0 },  { CueMarker::start, 2.5, 2.5, 8.0, -1.0, 5.5 },
        { CueMarker::end, 1.0, 4.0, 5.0, -1.0, 1.0 },     { CueMarker::end, 9.0, 4.0, 9.0, -1.0, 5.0 },
        { CueMarker::loopBack, 2.0, 4.0, 8.0, 4.25, 4.0 }, { CueMarker::loopBack, 6.0, 4.0, 8.0, 6.0, 4.0 },
    };
    for (const auto& c : cases)
    {
        TriggerCue cue;
        cue.beat = 4.0;
        cue.endBeat = 8.0;
        cue.loopDur = 4.0;
        moveCueMarker (cue, c.marker, c.beat);
        const auto where = testing::Message() << "marker " << static_cast<int> (c.marker) << " to " << c.beat;
        EXPECT_DOUBLE_EQ (cue.beat, c.start) << where;
        EXPECT_DOUBLE_EQ (cue.endBeat, c.end) << where;
        EXPECT_DOUBLE_EQ (cue.loopBack, c.loopBack) << where;
        EXPECT_DOUBLE_EQ (cue.loopDur, c.length) << where;
    }
    // The press is 5 px from both the start at 100 and the end at 110, so the result is the start,
    // index 0.
    EXPECT_EQ (nearestCueMarker (105.0f, 100.0f, 110.0f, 0.0f, false, 20.0f), 0);  // ties keep the earlier
    EXPECT_EQ (nearestCueMarker (108.0f, 100.0f, 110.0f, 0.0f, false, 20.0f), 1);
    EXPECT_EQ (nearestCueMarker (151.0f, 100.0f, 110.0f, 150.0f, true, 20.0f), 2);
    // Same press as above with the loop-back marker switched off: the nearest one left is the end
    // at 110, 41 px away and beyond the reach of 20, so nothing is hit.
    EXPECT_EQ (nearestCueMarker (151.0f, 100.0f, 110.0f, 150.0f, false, 20.0f), -1);
}

TEST (RollChromePressRules, HandleScoringAndSnapSteps)
{
    const juce::Point<float> point (0.0f, 0.0f);
    // a tip approached from its point's side beats a nearer tip approached from beyond it
    const double fromPointSide = handleTipScore (point, { 20.0f, 0.0f }, { 16.0f, 0.0f });
    const double fromBeyond = handleTipScore (point, { 20.0f, 0.0f }, { 23.0f, 0.0f });
    // The score is three times the cosine between the directions from the tip to its point and to
    // the press, minus the distance from press to tip. Here the press is 4 px away on the point's
    // side, so 3 - 4 = -1, which beats the -6 of a press just 3 px away on the far side.
    EXPECT_DOUBLE_EQ (fromPointSide, 3.0 - 4.0);
    EXPECT_DOUBLE_EQ (fromBeyond, -3.0 - 3.0);
    EXPECT_NEAR (handleTipScore (point, { 20.0f, 0.0f }, { 20.3f, 0.0f }), -0.3, 1e-5);  // cosine 0 when this close
    // The tip lies 0.3 px from its point, too close to give a direction, so the cosine counts as 0
    // and the distance alone is left: 5 - 0.3 = 4.7.
    EXPECT_NEAR (handleTipScore (point, { 0.3f, 0.0f }, { 5.0f, 0.0f }), -4.7, 1e-5);

    struct Snap { double v; float height; double snapped; };
    // Taller heights snap finer: 0.43 becomes 0.5 below 180, 0.4 from 180 and 0.45 from 300, with
    // both limits belonging to the finer step. Values outside 0..1 end at the nearest limit, so
    // 1.3 gives 1 and -0.2 gives 0.
    const Snap snaps[] = { { 0.43, 200.0f, 0.4 }, { 0.43, 320.0f, 0.45 }, { 0.43, 150.0f, 0.5 }, { 0.43, 179.9f, 0.5 },
                           { 0.43, 180.0f, 0.4 }, { 0.43, 300.0f, 0.45 }, { 1.3, 150.0f, 1.0 }, { -0.2, 320.0f, 0.0 } };
    for (const auto& c : snaps)
        EXPECT_NEAR (snapExpressionValue (c.v, c.height), c.snapped, 1e-9) << c.v << " in " << c.height;
}

// Puts the global tool registry back to its defaults both before and after a test, so a binding
// changed here neither depends on an earlier test nor reaches a later one.
class RollChromePressTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        savedRulerSound = AppSettings::getInstance().rulerSound;
        getToolRegistry().resetToDefaults();
    }

    void TearDown() override
    {
        getToolRegistry().resetToDefaults();
        AppSettings::getInstance().rulerSound = savedRulerSound;
        RollPressTest::TearDown();
    }

    // Runs one drawing step on an offscreen image the size of the roll. The pixels are thrown
    // away; what the tests need are the control rectangles that drawing stores as it goes. The
    // software image type keeps this independent of the platform's native graphics.
    void paint (std::function<void (juce::Graphics&)> phase)
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        phase (g);
    }

    // The image and the visible flag have to be set before the draw, or there is no panel to lay
    // out. A failed ASSERT in here leaves this helper but not the test that called it.
    void showImagePanel()
    {
        roll->overlayPicture.image = juce::Image (juce::Image::ARGB, 8, 8, true);
        roll->overlayVisible = true;
        paint ([this] (juce::Graphics& g) { roll->drawImageOverlayPanel (g); });
        ASSERT_FALSE (roll->overlayPicture.panelRect.isEmpty());
    }

    // Draws whatever the sheet's current state shows, the shortcut list or the key editor, so
    // calling it again after a change renews the rectangles for that state.
    void showSheet()
    {
        roll->shortcutOverlayOpen = true;
        paint ([this] (juce::Graphics& g) { roll->drawShortcutOverlay (g); });
    }

    // the sheet's panel (scale 1 at this size)
    juce::Rectangle<float> panel() const
    {
        // These sizes have to agree with the drawn sheet, because the tests derive their press
        // points from them. For example, at scale 1 a roll 1000 px wide gives a panel 780 px wide
        // that starts at x = 110.
        const float s = roll->uiScale();
        const float w = std::min (780.0f * s, roll->getWidth() - 40.0f), h = std::min (720.0f * s, roll->getHeight() - 40.0f);
        return { (roll->getWidth() - w) / 2.0f, (roll->getHeight() - h) / 2.0f, w, h };
    }

    // The vertical middle of the ruler; the integer division rounds an odd height down, which
    // still lies inside it.
    float rulerY() const { return static_cast<float> (roll->toolbarH + roll->rulerH / 2); }

    bool savedRulerSound = true;
};

TEST_F (RollChromePressTest, ImagePanelSlidersLockAndClear)
{
    showImagePanel();
    auto& pic = roll->overlayPicture;
    const auto leftOf = [] (juce::Rectangle<float> r) { return juce::Point<float> (r.getX(), r.getCentreY()); };
    // A rectangle does not contain its own right edge, so the press goes 0.01 px inside it. The
    // slider then ends just short of its maximum, which is why the checks of 147 and 10 below
    // allow a tolerance.
    const auto rightOf = [] (juce::Rectangle<float> r) { return juce::Point<float> (r.getRight() - 0.01f, r.getCentreY()); };

    pressAt (leftOf (pic.opacityRect));
    EXPECT_FLOAT_EQ (pic.opacity, 0.0f);
    pressAt (rightOf (pic.posYRect));
    EXPECT_NEAR (pic.note, 147.0, 0.05);
    // The press keeps the index of the slider it took, with the same numbering as the slider map,
    // where 2 moves the note.
    EXPECT_EQ (roll->chromePress.imageSlider, 2);
    pressAt (leftOf (pic.scaleYRect));  // locked: Scale H moves Scale W too
    EXPECT_NEAR (pic.scaleY, 0.1f, 1e-5);
    EXPECT_NEAR (pic.scaleX, 0.1f, 1e-5);

    pressAt (pic.lockRect.getCentre());  // unlocking changes neither scale
    EXPECT_FALSE (pic.aspectLocked);
    pressAt (rightOf (pic.scaleXRect));
    EXPECT_NEAR (pic.scaleX, 10.0f, 1e-3);
    // With the lock off, Scale H keeps the 0.1 it got while the two were still locked.
    EXPECT_NEAR (pic.scaleY, 0.1f, 1e-5);
    pressAt (pic.lockRect.getCentre());  // locking copies Scale W into Scale H
    EXPECT_TRUE (pic.aspectLocked);
    EXPECT_FLOAT_EQ (pic.scaleY, pic.scaleX);

    // inside the panel on none of its controls: swallowed, no note placed
    pressAt ({ pic.panelRect.getX() + 2.0f, pic.panelRect.getY() + 2.0f });
    EXPECT_TRUE (seq.getNotes().empty());

    pressAt (pic.clearRect.getCentre());
    EXPECT_FALSE (roll->overlayVisible);
    EXPECT_FALSE (pic.image.isValid());
    // Clearing also empties the stored rectangles, so a later press at the same place cannot hit a
    // panel that is gone.
    EXPECT_TRUE (pic.panelRect.isEmpty());
    EXPECT_TRUE (pic.clearRect.isEmpty());
}

TEST_F (RollChromePressTest, SheetButtonsTabsAndOutsideClose)
{
    showSheet();
    auto& sheet = roll->shortcutSheet;
    const auto p = panel();
    const float s = roll->uiScale();
    // Eight tabs share the width that is left after two 20 px margins and seven 4 px gaps, 68 px
    // together. At scale 1 a 780 px panel gives tabs of 712 / 8 = 89 px, so tab 3 starts 20 + 3 x
    // 93 = 299 px from the panel's left edge.
    const float tabW = (p.getWidth() - 68.0f * s) / 8.0f;
    pressAt ({ p.getX() + 20.0f * s + 3.0f * (tabW + 4.0f * s) + 2.0f, p.getY() + 88.0f * s });
    EXPECT_EQ (sheet.category, 3);
    pressAt (p.getCentre());  // inside the panel: stays open
    EXPECT_TRUE (roll->shortcutOverlayOpen);
    EXPECT_TRUE (seq.getNotes().empty());

    pressAt (sheet.customizeRect.getCentre());
    EXPECT_TRUE (sheet.keyEditorOpen);
    pressAt ({ p.getX() - 5.0f, p.getY() + 5.0f });  // Keys tab: outside closes without the conflict check
    EXPECT_FALSE (roll->shortcutOverlayOpen);
    // Closing the sheet also leaves the editor, so the sheet opens on its shortcut list again in
    // the next step.
    EXPECT_FALSE (sheet.keyEditorOpen);

    showSheet();
    pressAt (sheet.closeRect.getCentre());
    EXPECT_FALSE (roll->shortcutOverlayOpen);
    EXPECT_TRUE (seq.getNotes().empty());
}

TEST_F (RollChromePressTest, ModifierCyclingStatusAndConflicts)
{
    auto& registry = getToolRegistry();
    auto& sheet = roll->shortcutSheet;
    roll->shortcutOverlayOpen = true;
    sheet.keyEditorOpen = true;
    sheet.keyEditorTab = 1;
    const auto p = panel();
    const float s = roll->uiScale();
    const auto& actions = getModifierActionList();
    // Two actions are needed: one to step through the modifiers and a second one to clash with it.
    ASSERT_GE (actions.size(), 2u);
    // The first chip is hit 162 px below the panel's top and each further row 48 px lower, all
    // times the scale.
    const auto chip = [&] (int row) { return juce::Point<float> (p.getX() + 60.0f * s, p.getY() + 162.0f * s + 48.0f * s * row); };

    struct Case { int from; int to; };
    // One press steps Ctrl to Alt, Alt to Shift and Shift back to Ctrl. Raw Ctrl is outside that
    // ring and enters it at Ctrl.
    const Case cycle[] = { { modifierCtrl, modifierAlt }, { modifierAlt, modifierShift }, { modifierShift, modifierCtrl },
                           { modifierRawCtrl, modifierCtrl } };
    const int first = actions[0];
    for (const auto& c : cycle)
    {
        registry.resetToDefaults();
        // The second action takes the modifier that the first one is about to leave, so the step
        // ends without a clash. From raw Ctrl the first one goes to Ctrl, so there the second is
        // put on Shift.
        registry.setModifierKind (actions[1], c.from == modifierRawCtrl ? modifierShift : c.from);  // out of the way
        registry.setModifierKind (first, c.from);
        pressAt (chip (0));
        EXPECT_EQ (registry.getModifierBinding (first).modifier, c.to) << c.from;
        const auto& b = registry.getModifierBinding (first);
        EXPECT_EQ (sheet.statusText, b.name + " set to " + formatModifierName (b)) << c.from;
    }

    // two actions on Shift: the status names the clash, and the Modifiers tab cannot be left
    registry.resetToDefaults();
    registry.setModifierKind (actions[1], modifierShift);
    // One step before the clash: the press below moves the first action from Alt to Shift, where
    // the second already is.
    registry.setModifierKind (first, modifierAlt);
    pressAt (chip (0));
    EXPECT_EQ (sheet.statusText, registry.getModifierBinding (first).name + " conflicts with "
                                     + registry.getModifierConflictText (first));
    // An outside press closes the sheet from the Keys tab, but here the clash blocks it and the
    // status says why.
    pressAt ({ p.getX() - 5.0f, p.getY() + 5.0f });
    EXPECT_EQ (sheet.statusText, "Fix conflicts first!");
    EXPECT_TRUE (roll->shortcutOverlayOpen);
    EXPECT_TRUE (sheet.keyEditorOpen);
    // Nothing has been drawn in this test, so the button may have no rectangle. The press then
    // goes to a point outside the panel, which has to be refused for the same reason, so the check
    // holds either way.
    pressAt (sheet.doneRect.isEmpty() ? juce::Point<float> (-1.0f, -1.0f) : sheet.doneRect.getCentre());
    EXPECT_TRUE (sheet.keyEditorOpen);
}

TEST_F (RollChromePressTest, KeySlotPresses)
{
    auto& registry = getToolRegistry();
    auto& sheet = roll->shortcutSheet;
    roll->shortcutOverlayOpen = true;
    sheet.keyEditorOpen = true;
    const auto p = panel();
    const float s = roll->uiScale();
    const int id = getShortcutActionList()[1];
    // The middle of the second row: rows are 38 px high and start 106 px below the panel's top, so
    // row 1 is centred at 106 + 57 = 163 px, times the scale.
    const float rowMid = p.getY() + 106.0f * s + 38.0f * s * 1.5f;
    const juce::Point<float> primary (p.getX() + 52.0f * s, rowMid), alternate (p.getX() + 102.0f * s, rowMid);
    registry.setKey (id, 'q');
    registry.setAltKey (id, 'w');
    const auto name = "\"" + registry.getBindingName (id) + "\"";

    // A right press on the primary slot removes 'q', and the alternate 'w' moves up to fill the
    // gap. The second right press finds no alternate to move, so it leaves the action without a
    // key.
    pressAt (primary, kRight);
    EXPECT_EQ (registry.getBinding (id).key, 'w');
    EXPECT_FALSE (registry.hasAltKey (id));
    EXPECT_EQ (sheet.statusText, "Moved alt key to primary for " + name);
    pressAt (primary, kRight);
    EXPECT_FALSE (registry.hasKey (id));
    EXPECT_EQ (sheet.statusText, "Cleared " + name);

    pressAt (alternate);
    EXPECT_TRUE (sheet.captureActive);
    EXPECT_TRUE (sheet.captureAlternate);
    EXPECT_EQ (sheet.captureAction, id);
    // The action has no key left by now, so this right press has nothing to clear; it turns the
    // capture from the alternate to the primary slot.
    pressAt ({ p.getRight() - 60.0f * s, rowMid }, kRight);  // far right of the slots: the primary key
    EXPECT_TRUE (sheet.captureActive);
    EXPECT_FALSE (sheet.captureAlternate);
}

TEST_F (RollChromePressTest, ScrollbarJumpAndTabSwitchResetScroll)
{
    showSheet();
    auto& sheet = roll->shortcutSheet;
    pressAt (sheet.customizeRect.getCentre());
    showSheet();  // the editor's key list, with its scrollbar
    auto& bar = roll->shortcutScrollbar;
    // Without a real scroll range the press below would prove nothing, so the test stops here if
    // the list fits the panel.
    ASSERT_FALSE (bar.track.isEmpty());
    ASSERT_GT (bar.maxScroll, 0.0f);
    pressAt ({ bar.track.getCentreX(), bar.track.getBottom() - 1.0f });  // below the thumb: jumps to the end
    EXPECT_TRUE (bar.dragging);
    EXPECT_FLOAT_EQ (bar.offset, bar.maxScroll);
    // After a jump the thumb counts as held by its middle, half its height from its top, so a
    // following drag has a defined grip. The offset itself is limited to the end of the list.
    EXPECT_FLOAT_EQ (roll->chromePress.shortcutScrollGrab, bar.thumb.getHeight() / 2.0f);

    const auto p = panel();
    const float s = roll->uiScale();
    pressAt ({ p.getCentreX() + 80.0f * s, p.getY() + 76.0f * s });  // the Modifiers tab
    EXPECT_EQ (sheet.keyEditorTab, 1);
    // A tab switch drops the scroll offset and empties the track, so the old list's scrollbar
    // cannot take a press on the new tab.
    EXPECT_FLOAT_EQ (bar.offset, 0.0f);
    EXPECT_TRUE (bar.track.isEmpty());

    // A marker text, so the check after the press proves that the reset wrote its own message.
    sheet.statusText = "x";
    pressAt (sheet.resetDefaultsRect.getCentre());
    EXPECT_EQ (sheet.statusText, "Reset to defaults");
    EXPECT_TRUE (roll->shortcutOverlayOpen);
}

TEST_F (RollChromePressTest, RulerSoundToggle)
{
    auto& settings = AppSettings::getInstance();
    settings.rulerSound = true;
    // The toggle's rectangle is placed by hand inside the ruler, so this test needs no drawing.
    roll->chromePress.ruler.soundToggleRect = { roll->beatToX (1.0), static_cast<float> (roll->toolbarH) + 2.0f, 12.0f, 12.0f };
    const auto at = roll->chromePress.ruler.soundToggleRect.getCentre();
    pressAt (at, kRight);  // not with the right button: a range instead
    EXPECT_TRUE (settings.rulerSound);
    pressAt (at);
    EXPECT_FALSE (settings.rulerSound);
    pressAt (at);
    EXPECT_TRUE (settings.rulerSound);
}

TEST_F (RollChromePressTest, RulerPressesByTool)
{
    const float x = roll->beatToX (3.0);
    struct Case { PianoRollTool tool; int mods; int clicks; int dragMode; bool range; };
    // Edit mode 6 goes with a range and mode 1 with placing the paste position. Select starts a
    // range on a single left press, while Pencil needs a double click; a right press starts one
    // with Point, and Cut's left press just moves the position.
    const Case cases[] = {
        { kToolSelect, kLeft, 1, 6, true },  { kToolPencil, kLeft, 1, 1, false }, { kToolPencil, kLeft, 2, 6, true },
        { kToolPoint, kRight, 1, 6, true },  { kToolCut, kLeft, 1, 1, false },
    };
    for (const auto& c : cases)
    {
        // A range left on by the case before would hide whether this press started one.
        roll->ruler.rangeOn = false;
        roll->tool = c.tool;
        roll->setEditLane (0);
        pressAt ({ x, rulerY() }, c.mods, c.clicks);
        const auto where = testing::Message() << "tool " << c.tool << " clicks " << c.clicks;
        EXPECT_EQ (roll->getEditMode(), c.dragMode) << where;
        EXPECT_EQ (roll->ruler.rangeOn, c.range) << where;
        if (! c.range)
        {
            // The tolerance covers the trip from beat 3 to a pixel position and back.
            EXPECT_NEAR (roll->ruler.pastePosition, 3.0, 0.01) << where;
        }
    }
    EXPECT_TRUE (seq.getNotes().empty());

    // the range close button
    roll->ruler.rangeOn = true;
    roll->ruler.rangeCloseRect = { x + 40.0f, static_cast<float> (roll->toolbarH) + 2.0f, 10.0f, 10.0f };
    pressAt (roll->ruler.rangeCloseRect.getCentre());
    EXPECT_FALSE (roll->ruler.rangeOn);
    // Closing the range empties the button's rectangle as well, so the same spot is no longer a
    // close button.
    EXPECT_TRUE (roll->ruler.rangeCloseRect.isEmpty());
}

TEST_F (RollChromePressTest, RightPressOnLoopEndMarker)
{
    roll->setLoopRange (0.0, 8.0);
    ASSERT_TRUE (roll->isLoopOn());
    const juce::Point<float> flag (roll->getLoopEndX(), static_cast<float> (roll->headerHeight) + 5.0f);

    roll->tool = kToolCut;  // any tool but Pencil and Point: off at once
    pressAt (flag, kRight);
    EXPECT_FALSE (roll->isLoopOn());

    // Switching the loop off with the right press only ghosts its marker: clearing this flag is
    // enough to have the loop on again, with its range kept.
    roll->loopMarkerGhosted = false;
    roll->tool = kToolPencil;  // pending toggle, and a range for the release to decide
    pressAt (flag, kRight);
    // With the Pencil the loop stays on at the press, because the release still has to tell a
    // click from a range drag.
    EXPECT_TRUE (roll->isLoopOn());
    EXPECT_TRUE (roll->chromePress.ruler.pendingLoopToggle);
    EXPECT_EQ (roll->getEditMode(), 6);

    // No release is sent in this test, so the pending toggle is cleared by hand before the next
    // press.
    roll->chromePress.ruler.pendingLoopToggle = false;
    pressAt (flag);  // a left press on the end marker: a marker press for the release
    EXPECT_TRUE (roll->chromePress.ruler.loopMarker.active);
    EXPECT_FALSE (roll->chromePress.ruler.loopMarker.pressedFlag);
    EXPECT_EQ (roll->getEditMode(), 11);
    EXPECT_TRUE (seq.getNotes().empty());
}

TEST_F (RollChromePressTest, CueMarkerDragStopsAfterTheStart)
{
    roll->status.triggerMode = [] { return true; };
    roll->triggerDialog = std::make_unique<MidiTriggerDialog>();
    TriggerCue cue;
    cue.beat = 2.0;
    cue.endBeat = 6.0;
    // Both entries start as copies of one cue; the second is then moved to 10..12 so that its
    // markers are far from those of the first.
    roll->triggerDialog->cues = { cue, cue };
    roll->triggerDialog->cues[1].beat = 10.0;
    roll->triggerDialog->cues[1].endBeat = 12.0;
    // The roll gets the list by pointer together with the selected index, 0, so a drag changes the
    // first cue in place and the test can read the result from the dialog.
    roll->triggerDialogCues = [this] { return RollTriggerDialogCues { &roll->triggerDialog->cues, 0 }; };
    int selected = -1;
    roll->commandHooks.selectTriggerCue = [&selected] (int i) { selected = i; };

    // near the end marker, pressed left of the start: the end stops one beat after the start
    pressAt ({ roll->beatToX (6.0) - 15.0f, rulerY() }, kLeft | kAlt);
    const auto& edited = roll->triggerDialog->cues[0];
    EXPECT_TRUE (roll->chromePress.ruler.cueDragActive);
    EXPECT_EQ (roll->chromePress.ruler.cueDragKind, 1);
    // The start is at 2, so the end may not go below 3. That it is also below 6 shows that the
    // press alone has already moved it, before any drag.
    EXPECT_GE (edited.endBeat, edited.beat + 1.0);
    EXPECT_LT (edited.endBeat, 6.0);

    // another trigger's start marker selects it; elsewhere the press ends with no cursor move
    roll->ruler.pastePosition = 0.0;
    pressAt ({ roll->beatToX (10.0) + 5.0f, rulerY() });
    EXPECT_EQ (selected, 1);
    // No marker is near beat 20, yet the paste position has to stay: in trigger mode the press
    // does not fall through to the ruler's normal handling.
    pressAt ({ roll->beatToX (20.0), rulerY() });
    EXPECT_DOUBLE_EQ (roll->ruler.pastePosition, 0.0);
    roll->triggerDialogCues = nullptr;
}

TEST_F (RollChromePressTest, KeyboardColumnPresses)
{
    int settingsNote = -1;
    roll->commandHooks.showCustomNoteSettings = [&settingsNote] (int note, juce::Point<float>) { settingsNote = note; };
    const float kx = 10.0f;
    // The middle of the row of note 60, so rounding at a row's edge cannot pick its neighbour.
    const float y = roll->noteNumberToY (60) + roll->getRowHeight() * 0.5f;

    pressAt ({ kx, static_cast<float> (roll->headerHeight) - 4.0f });  // above the header: nothing
    EXPECT_TRUE (sent.empty());
    pressAt ({ kx, y });  // no processor: no audition
    EXPECT_TRUE (sent.empty());

    // The same spot is a resize grip for the left button, so this shows that the right button is
    // tested first and opens the note's settings.
    pressAt ({ static_cast<float> (roll->keyboardWidth) - 2.0f, y }, kRight);  // even on the resize edge
    EXPECT_EQ (settingsNote, 60);
    EXPECT_TRUE (seq.getNotes().empty());

    AppSettings::getInstance().pianoKeyUserWidth = 90;
    pressAt ({ static_cast<float> (roll->keyboardWidth) - 2.0f, y });
    EXPECT_TRUE (roll->chromePress.ruler.keyboardResize);
    EXPECT_EQ (roll->getEditMode(), 15);
    // A double click on the grip drops the width set by the user: 90 becomes 0.
    pressAt ({ static_cast<float> (roll->keyboardWidth) - 2.0f, y }, kLeft, 2);
    EXPECT_EQ (AppSettings::getInstance().pianoKeyUserWidth, 0);
}

using RollKeyboardAuditionTest = RollProcessorTest;

// No release comes between the two presses, so the second one has to end the first note itself;
// otherwise that note would hang.
TEST_F (RollKeyboardAuditionTest, SecondKeyEndsTheFirstBeforeItsBendAndNoteOn)
{
    bind();
    const auto keyAt = [this] (int note)
    {
        RollPointer p;
        p.position = p.pressPosition = { 10.0f, roll->noteNumberToY (note) + roll->getRowHeight() * 0.5f };
        p.modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        p.clickCount = 1;
        roll->pressAt (p);
    };
    // The first note is taken from a y position on the roll, so the key lies where it can be
    // pressed whatever the scroll position; the second is two semitones higher.
    const int first = roll->yToNoteNumber (300.0f), second = first + 2;
    keyAt (first);
    keyAt (second);
    std::vector<juce::String> events;
    processor->drainUiEventsForTest ([&events] (const juce::MidiMessage& m)
    {
        ASSERT_EQ (m.getChannel(), 16);
        if (m.isNoteOn())
            events.push_back ("on " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
        else if (m.isNoteOff())
            events.push_back ("off " + juce::String (m.getNoteNumber()));
        else if (m.isPitchWheel())
            events.push_back ("bend " + juce::String (m.getPitchWheelValue()));
    });
    const auto on = [] (int n) { return "on " + juce::String (n) + " 100"; };
    // The order matters: the old note goes off before the bend, so it is not bent while sounding,
    // and the bend comes before the new note on. 8192 is the centre of the MIDI pitch wheel, so
    // each key starts at its own pitch.
    EXPECT_EQ (events, (std::vector<juce::String> { "bend 8192", on (first), "off " + juce::String (first), "bend 8192",
                                                     on (second) }));
    EXPECT_EQ (roll->keysInput.mousePressedKey, second);
}

} // namespace
} // namespace tq::test
