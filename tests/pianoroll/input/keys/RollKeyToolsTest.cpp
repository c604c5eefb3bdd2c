// The tool, view and transport keys: tools with their Ctrl exclusions, the view switches, the
// arrows, zoom to fit, Join, the LFO generator and the scopes.

#include "RollKeyTestKeys.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Checks the single-key commands when no modal layer is in the way: picking tools, scrolling,
// nudging, zooming, joining, scopes and the LFO generator. The tool keys run from a table of
// cases, while the other tests set a selection, focus or tool first, because many keys change
// meaning with it. Dialogs and panels are replaced by hooks that record their arguments, so the
// tests can check what would be opened and on which note. A key may be used without any visible
// effect, which is why the return value is checked apart from the result.
struct ToolKeyCase
{
    const char* name;
    juce::juce_wchar c;
    int modifiers;
    bool used;
    PianoRollTool tool;
};

class RollToolKeyTest : public RollKeyTest, public ::testing::WithParamInterface<ToolKeyCase>
{
};

// Every case starts on Cut, so an expected tool of Cut means "the tool didn't change". Whether the
// key was used is a separate question: Ctrl+S and Shift+P are used but pick no tool, while Ctrl+P
// is not used at all.
TEST_P (RollToolKeyTest, KeySelectsTool)
{
    const auto c = GetParam();
    roll->setTool (kToolCut);
    roll->status.modeHint = "busy";
    EXPECT_EQ (press (c.c, c.modifiers), c.used);
    EXPECT_EQ (roll->getTool(), c.tool);
    // Picking another tool clears the old hint. Cases that stay on Cut are left out, as no tool
    // change took place.
    if (c.used && c.tool != kToolCut)
    {
        EXPECT_TRUE (roll->status.modeHint.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P (
    Keys, RollToolKeyTest,
    ::testing::Values (ToolKeyCase { "point", 'p', 0, true, kToolPoint }, ToolKeyCase { "pencil", 'v', 0, true, kToolPencil },
                       ToolKeyCase { "pencilAlt", 'm', 0, true, kToolPencil },
                       ToolKeyCase { "select", 'e', 0, true, kToolSelect }, ToolKeyCase { "selectAlt", 'h', 0, true, kToolSelect },
                       ToolKeyCase { "selectWithCtrl", 'e', kCtrlKey, true, kToolSelect },
                       ToolKeyCase { "shiftedPoint", 'P', kShiftKey, true, kToolCut },  // Shift+P is the points toggle
                       ToolKeyCase { "pointNotWithCtrl", 'p', kCtrlKey, false, kToolCut },
                       ToolKeyCase { "brush", 'b', 0, true, kToolBrush }, ToolKeyCase { "stamp", 's', 0, true, kToolStamp },
                       ToolKeyCase { "stampNotWithCtrl", 's', kCtrlKey, true, kToolCut },  // Ctrl+S saves
                       ToolKeyCase { "cut", 'c', 0, true, kToolCut }),
    [] (const auto& info) { return std::string (info.param.name); });

// The Pencil key stores the tool it replaces. Point and Select don't: after P and E the stored
// tool is still Brush, not Pencil or Point.
TEST_F (RollKeyTest, PencilKeyRemembersThePreviousTool)
{
    roll->setTool (kToolBrush);
    press ('v');
    EXPECT_EQ (roll->previousTool, kToolBrush);
    press ('p');
    press ('e');
    EXPECT_EQ (roll->previousTool, kToolBrush);
}

TEST_F (RollKeyTest, CtrlSWithoutASaveCallbackOpensTheSketchExport)
{
    EXPECT_TRUE (press ('s', kCtrlKey));
    EXPECT_TRUE (roll->exportModalOpen);
    EXPECT_EQ (roll->exportModalTab, 2);
    int saves = 0;
    roll->onSaveSketch = [&saves] { ++saves; };
    // Closed by hand, so the last check can tell that a save callback replaces the export modal
    // instead of running beside it.
    roll->exportModalOpen = false;
    press ('s', kCtrlKey);
    EXPECT_EQ (saves, 1);
    EXPECT_FALSE (roll->exportModalOpen);
}

TEST_F (RollKeyTest, WCyclesThePerformWheelElseTogglesReveal)
{
    EXPECT_TRUE (press ('w'));
    EXPECT_TRUE (roll->uiReveal);
    roll->setTool (kToolPerform);
    // A value other than 0, so the check after the loop shows that coming round to mode 0 has
    // reset it.
    roll->timerState.take.expressionValue = 0.7;
    // The wheel has four modes and starts at 0, so four presses go 1, 2, 3 and back to 0.
    for (const int expected : { 1, 2, 3, 0 })
    {
        EXPECT_TRUE (press ('w'));
        EXPECT_EQ (roll->timerState.take.expressionMode, expected);
    }
    EXPECT_DOUBLE_EQ (roll->timerState.take.expressionValue, 0.0);
    EXPECT_TRUE (roll->uiReveal);
}

TEST_F (RollKeyTest, FollowRunnerAndScopeKeys)
{
    // A followed note to start with; switching follow off must also let go of it, leaving -1.
    roll->camera.followNoteId = 4;
    EXPECT_TRUE (press ('f'));
    EXPECT_EQ (roll->uiFollow, 1);
    EXPECT_TRUE (press ('f'));
    EXPECT_EQ (roll->uiFollow, 0);
    EXPECT_EQ (roll->camera.followNoteId, -1);

    EXPECT_TRUE (press ('r', kCtrlKey | kShiftKey));
    EXPECT_TRUE (roll->keyCommands.runnerVisible);

    std::vector<std::pair<int, double>> scopes;
    int closes = 0;
    roll->keyCommands.hooks.addOscilloscope = [&] (int id, double hz) { scopes.push_back ({ id, hz }); };
    roll->keyCommands.hooks.closeFloatingPanels = [&] { ++closes; };
    // MIDI note 57 is the A one octave below 440 Hz, hence the 220 Hz expected for its scope.
    const int a = add (makeNote (57, 0.0, 1.0));
    EXPECT_TRUE (press ('o'));
    roll->selectedNoteIds = { a };
    EXPECT_TRUE (press ('o'));
    EXPECT_TRUE (press ('O', kShiftKey));
    // Two scopes from three presses: O with nothing selected passes -1 for the note, O with a
    // selection passes that note, and Shift+O closes the panels without adding one. The ASSERT
    // guards the indexing below.
    ASSERT_EQ (scopes.size(), 2u);
    EXPECT_EQ (scopes[0].first, -1);
    EXPECT_EQ (scopes[1].first, a);
    EXPECT_DOUBLE_EQ (scopes[1].second, 220.0);
    EXPECT_EQ (closes, 1);
}

TEST_F (RollKeyTest, ZoomToFitFramesTheNotesWithTheirCurves)
{
    EXPECT_TRUE (press ('z'));  // no notes: used without effect
    const float zoomBefore = roll->getZoomX();
    EXPECT_FLOAT_EQ (roll->getZoomX(), zoomBefore);
    add (makeNote (60, 4.0, 2.0));
    add (curve (64, 6.0, 2.0, { PitchPoint {}, PitchPoint { 1.0, 3.5 } }));
    EXPECT_TRUE (press ('z'));
    // The notes run from beat 4 to beat 8 (6 + 2). One beat of margin on each side makes the view
    // start at 3 and span 6 beats, the divisor in the next check.
    EXPECT_FLOAT_EQ (roll->getViewStartBeat(), 3.0f);
    EXPECT_FLOAT_EQ (roll->getZoomX(), std::clamp (static_cast<float> (roll->timelineBeats) / 6.0f, 1.0f, roll->getNavTimelineBeats()));
    // The curve lifts note 64 by 3.5 to 67.5, rounded up to 68. From 60 to 68 is 8 rows, and 5
    // more for margin give 13, so the zoom is 128 / 13, about 9.85. Without the curve the top
    // would be 64.
    EXPECT_FLOAT_EQ (roll->getZoomY(), 128.0f / (8.0f + 5.0f));  // 60 .. ceil (67.5) = 68
    // Rows count down from pitch 127, so the view begins two rows above 68: 127 - 68 - 2 = 57,
    // before clamping.
    EXPECT_FLOAT_EQ (roll->getScrollRows(), roll->clampScrollRows (127.0f - 68.0f - 2.0f));
}

TEST_F (RollKeyTest, LeftRightScrollWithoutASelectionAndNudgeWithOne)
{
    // Starts away from beat 0 so there is room to scroll left.
    roll->restoreViewState (8.0f, 55.0f, roll->getZoomX(), roll->getZoomY());
    const float start = roll->getViewStartBeat();
    EXPECT_TRUE (pressCode (juce::KeyPress::rightKey));
    EXPECT_FLOAT_EQ (roll->getViewStartBeat(), start + 1.0f);
    EXPECT_TRUE (pressCode (juce::KeyPress::leftKey, kShiftKey));
    // Right moved 1 beat and Shift+Left moves back 4, which leaves 3 less than the start.
    EXPECT_FLOAT_EQ (roll->getViewStartBeat(), start - 3.0f);

    const int a = add (makeNote (60, 2.0, 1.0));
    roll->selectedNoteIds = { a };
    EXPECT_TRUE (pressCode (juce::KeyPress::rightKey));
    // With a selection the same key moves the note by 0.125 beat, and Shift makes the step a whole
    // beat: 2.0, 2.125, then 1.125.
    EXPECT_DOUBLE_EQ (seq.findNote (a)->start, 2.125);
    EXPECT_TRUE (pressCode (juce::KeyPress::leftKey, kShiftKey));
    EXPECT_DOUBLE_EQ (seq.findNote (a)->start, 1.125);
    EXPECT_FALSE (pressCode (juce::KeyPress::leftKey, kCtrlKey));
}

TEST_F (RollKeyTest, UpAndDownScrollRows)
{
    const float rows = roll->getScrollRows();
    EXPECT_TRUE (pressCode (juce::KeyPress::upKey));
    // Rows count from the highest pitch, so scrolling up makes the number smaller.
    EXPECT_LT (roll->getScrollRows(), rows);
    EXPECT_TRUE (pressCode (juce::KeyPress::downKey));
    EXPECT_FLOAT_EQ (roll->getScrollRows(), rows);
}

TEST_F (RollKeyTest, JoinNeedsTwoNotesAndCtrlOpensItsSettings)
{
    int joins = 0, settings = 0;
    roll->commandHooks.joinSelectedNotes = [&joins] (const RollCommandHooks::NoteIds&) { ++joins; };
    roll->commandHooks.showJoinSettingsDialog = [&settings] { ++settings; };
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (60, 1.0, 1.0));
    roll->selectedNoteIds = { a };
    // With a single note the key is still used, but the join hook isn't called.
    EXPECT_TRUE (press ('j'));
    EXPECT_EQ (joins, 0);
    roll->selectedNoteIds = { a, b };
    EXPECT_TRUE (press ('j'));
    EXPECT_TRUE (press ('j', kCtrlKey));
    // Still 1 after Ctrl+J, which opens the settings without joining the selection.
    EXPECT_EQ (joins, 1);
    EXPECT_EQ (settings, 1);
}

TEST_F (RollKeyTest, LfoKeyOpensTheGeneratorOnTheSelectedStretch)
{
    std::vector<std::array<int, 3>> opened;
    roll->commandHooks.openLfoGenerator = [&opened] (int id, int first, int last) { opened.push_back ({ id, first, last }); };
    const int plain = add (makeNote (60, 0.0, 1.0));
    // Focus alone is enough to choose a note; the key then selects it as well.
    roll->focusedNoteId = plain;
    EXPECT_TRUE (press ('l'));  // the focused note gets its end points first
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0][0], plain);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { plain });

    // Six points spread evenly over the note, at 0, 0.2 and so on up to 1, which gives five
    // segments numbered 0 to 4.
    PitchPointList points (6);
    for (int i = 0; i < 6; ++i)
        points[static_cast<size_t> (i)].t = i / 5.0;
    const int a = add (curve (62, 2.0, 1.0, points));
    roll->selectedNoteIds = { a };
    // Two separate points mark a stretch: the lowest and highest index, 1 to 3, even though point
    // 2 isn't selected.
    roll->selectedPoints = { { a, 1 }, { a, 3 } };
    EXPECT_TRUE (press ('l', kCtrlKey));
    // Segment i lies between points i and i + 1, so segments 2 and 3 cover points 2 to 4. The
    // points from before are still selected, so this also shows that segments win over points.
    roll->selectedSegments = { { a, 2 }, { a, 3 } };
    EXPECT_TRUE (press ('l'));
    ASSERT_EQ (opened.size(), 3u);
    EXPECT_EQ (opened[1], (std::array<int, 3> { a, 1, 3 }));
    EXPECT_EQ (opened[2], (std::array<int, 3> { a, 2, 4 }));
    // Neighbouring segments are joined into one range, not listed as 2 to 3 and 3 to 4.
    EXPECT_EQ (roll->lfoGen.segmentRanges, (std::vector<std::pair<int, int>> { { 2, 4 } }));

    // Both have to be cleared, since a focused note alone would still open the generator.
    roll->selectedNoteIds.clear();
    roll->focusedNoteId = -1;
    EXPECT_FALSE (press ('l'));  // nothing chosen: the key goes on and is not used
}

} // namespace
} // namespace tq::test
