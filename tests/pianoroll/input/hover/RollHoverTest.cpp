// The hover chain: hint slots, exact texts, cursors and hover members per region, the order
// where regions overlap, mouseExit and the fades on a stepped clock.

#include "RollHoverFixture.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/chrome/RollHintTexts.h"
#include "pianoroll/chrome/RollQuickBar.h"

namespace tq::test
{
namespace
{

using C = juce::MouseCursor;

// The trailing space is part of the prefix, so the tool's name can follow directly. The key comes
// from the registry, which keeps the expected texts right when a binding changes.
juce::String key (int action) { return "(" + getToolRegistry().getKeyText (action) + ") "; }

TEST_F (RollHoverTest, ToolButtonsNameTheirToolAndKey)
{
    auto& settings = AppSettings::getInstance();
    // AppSettings is a shared instance, so the old modes are kept and put back at the end, or
    // later tests would see these values. The checks in between are EXPECTs, which let a failing
    // case still reach the restore.
    const int savedRight = std::exchange (settings.rightClickMode, 0);
    const int savedPoints = std::exchange (settings.rightClickPointsMode, 1);
    const auto layout = roll->getPlaybackBarLayout();
    const std::pair<int, juce::String> cases[] = {
        { kToolPencil, key (toolPencil) + "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes" },
        { kToolPoint, key (toolPoint) + "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  Ctrl+RDrag: Select pts  |  RClick: Delete pt  |  Hold RClick: Menu" },
        { kToolSelect, key (toolSelect) + "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete" },
        { kToolCut, key (toolCut) + "Cut  |  Drag: Slice  |  Alt: Free  |  Ctrl: delete after  |  Shift: delete before" },
        { kToolBrush, key (toolBrush) + "Brush  |  Click+Drag: Paint  |  +RClick: Note lock  |  Ctrl+Q: Reduce pts" },
        { kToolPerform, "Perform  |  Play then click+drag to record sliding pitch" },  // Perform has no key
    };
    for (const auto& [button, text] : cases)
    {
        // juce::Rectangle::contains leaves out the right and bottom edges, so a hit test built on
        // it alone would miss this corner.
        const auto r = layout.getButton (button);
        hover (r.getRight(), r.getBottom());  // bounds are inclusive
        EXPECT_EQ (hoverHint(), text) << button;
        EXPECT_TRUE (cursorIs (C::PointingHandCursor)) << button;
    }
    // The other right-click modes change the Pencil's and the Point's texts.
    settings.rightClickMode = 1;
    settings.rightClickPointsMode = 0;
    hover (layout.getButton (kToolPencil).getCentre());
    EXPECT_TRUE (hoverHint().contains ("RClick: Erase  |  Hold RClick: Menu"));
    hover (layout.getButton (kToolPoint).getCentre());
    // The longer ending is needed: the text for mode 1 also ends in "RClick: Menu", as part of
    // "Hold RClick: Menu". Including the "Select pts" part before it tells the two apart.
    EXPECT_TRUE (hoverHint().endsWith ("Ctrl+RDrag: Select pts  |  RClick: Menu"));
    // The Stamp names its chord.
    hover (layout.getButton (kToolStamp).getCentre());
    // The chord's name inside the bracket is left unchecked, so this does not depend on which
    // chord is current.
    EXPECT_TRUE (hoverHint().startsWith (key (toolStamp) + "Stamp ["));
    EXPECT_TRUE (hoverHint().endsWith ("Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion"));
    settings.rightClickMode = savedRight;
    settings.rightClickPointsMode = savedPoints;
}

TEST_F (RollHoverTest, QuickActionsAskForASelectionFirst)
{
    auto& q = roll->quickBar;
    // The rects are placed by hand as a column: 28 pixel buttons every 30 pixels, so button 0 has
    // its centre at y 164 and button 1 at y 194.
    for (int i = 0; i < kQuickActionCount; ++i)
        q.actionRects[static_cast<size_t> (i)] = { 990.0f, 150.0f + 30.0f * static_cast<float> (i), 28.0f, 28.0f };
    const auto centre = [&q] (int i) { return q.actionRects[static_cast<size_t> (i)].getCentre(); };

    // No note exists yet, so the text ends with the request to select notes. The button still
    // lights up, opens its gear and shows the hand cursor.
    hover (centre (kQuickRamp));
    EXPECT_EQ (hoverHint(), juce::String ("Ramp  |  Click: ramp the selection  |  Gear: settings  |  (Select notes first)"));
    EXPECT_EQ (q.hoverIndex, kQuickRamp);
    EXPECT_FLOAT_EQ (q.hoverAlpha, 1.0f);
    EXPECT_TRUE (q.gearOpen);
    EXPECT_TRUE (cursorIs (C::PointingHandCursor));

    const int id = addNote (60, 1.0, 1.0);
    // With one note selected the suffix goes, and the gear moves on to the action now under the
    // mouse.
    roll->selectedNoteIds = { id };
    hover (centre (kQuickQuantize));
    EXPECT_EQ (hoverHint(), juce::String ("Quantize  |  Click: quantize with the last settings  |  Gear: settings"));
    EXPECT_EQ (q.gearTarget, kQuickQuantize);

    // Off the bar the alpha drops back.
    hover (600.0f, 300.0f);
    EXPECT_EQ (q.hoverIndex, -1);
    EXPECT_FLOAT_EQ (q.hoverAlpha, 0.5f);
}

TEST_F (RollHoverTest, ArpeggiateFadesTheGearOutAfter150Milliseconds)
{
    auto& q = roll->quickBar;
    q.actionRects[kQuickJoin] = { 990.0f, 150.0f, 28.0f, 28.0f };
    q.actionRects[kQuickArp] = { 990.0f, 180.0f, 28.0f, 28.0f };
    // Join opens the gear first, because the move onto Arpeggiate is only of interest while a gear
    // is showing.
    hover (q.actionRects[kQuickJoin].getCentre());
    ASSERT_TRUE (q.gearOpen);
    hover (q.actionRects[kQuickArp].getCentre());
    EXPECT_EQ (q.gearTarget, kQuickJoin);  // the gear keeps naming the last action with a gear
    EXPECT_TRUE (q.gearClosing);
    // Off the bar, still within 150 ms: shown; past them: hidden.
    clock.advance (100.0);
    hover (600.0f, 300.0f);
    EXPECT_TRUE (q.gearOpen);
    // The 150 ms run from the move onto Arpeggiate, not from leaving the bar: 100 + 60 = 160 ms
    // have passed since the first, but just 60 since the second. The gear would still be open if
    // leaving the bar had restarted the count.
    clock.advance (60.0);
    hover (600.0f, 301.0f);
    EXPECT_FALSE (q.gearOpen);
}

TEST_F (RollHoverTest, FlipButtonsStayForTheirFadeAndNameTheButtonUnderTheMouse)
{
    auto& q = roll->quickBar;
    q.flipRect = { 990.0f, 400.0f, 28.0f, 28.0f };
    q.flipAltRect = { 960.0f, 400.0f, 28.0f, 28.0f };
    // This flag decides which button gets which text. While it is false, the alternate button
    // takes quickFlipHint (true) and the main one quickFlipHint (false).
    q.flipVerticalFirst = false;
    hover (q.flipAltRect.getCentre());
    EXPECT_EQ (hoverHint(), quickFlipHint (true) + kQuickNoSelectionSuffix);
    hover (q.flipRect.getCentre());
    EXPECT_EQ (hoverHint(), quickFlipHint (false) + kQuickNoSelectionSuffix);
    // Just off them the move stays theirs for 150 ms, with the first button's text.
    hover (600.0f, 300.0f);
    EXPECT_EQ (hoverHint(), quickFlipHint (false) + kQuickNoSelectionSuffix);
    // The whole wait is stepped at once, 1 ms past the limit. The following move is what closes
    // the buttons and lets another region set the hint.
    clock.advance (151.0);
    hover (600.0f, 301.0f);
    EXPECT_FALSE (q.flipOpen);
    EXPECT_NE (hoverHint(), quickFlipHint (false) + kQuickNoSelectionSuffix);
}

TEST_F (RollHoverTest, TransportWidgetsTakeTheLastHitAndGrooveWinsOverSnapping)
{
    auto& t = roll->transportRects;
    // The rects span y 10 to 30, so this runs through their middle and x alone picks the widget.
    const float y = 20.0f;
    t.autoMode = { 100.0f, 10.0f, 40.0f, 20.0f };
    t.triggerMode = { 145.0f, 10.0f, 40.0f, 20.0f };
    t.offMode = { 190.0f, 10.0f, 40.0f, 20.0f };
    t.playbackGear = { 235.0f, 10.0f, 20.0f, 20.0f };
    t.gridSettings = { 260.0f, 10.0f, 40.0f, 20.0f };
    t.groove = { 305.0f, 10.0f, 40.0f, 20.0f };
    t.snap = { 320.0f, 10.0f, 60.0f, 20.0f };  // overlaps the groove button
    t.scale = { 385.0f, 10.0f, 40.0f, 20.0f };
    // Known starting values for the first cases; the later ones change them through their setup.
    roll->grooveSettings.enabled = false;
    roll->playbackMode = 0;

    struct Case { float x; std::function<void()> setup; juce::String text; };
    // The cases build on each other, since nothing is reset between them: the last one turns on
    // the scale lock with the highlight still on from the case before, so their order matters. The
    // grid label is read while this table is built, so no setup may change the grid division. At x
    // 325 the mouse is inside both the groove rect (305 to 345) and the snap rect (320 to 380) and
    // groove must win, while 360 is inside snap alone. A swing of 0.336 shows as 34%.
    const Case cases[] = {
        { 110.0f, [] {}, "Auto Mode  |  Playback follows DAW transport automatically" },
        { 150.0f, [] {}, "Trigger Mode  |  Play MIDI notes on your keyboard to start/stop playback from cue points" },
        { 200.0f, [] {}, "Playback Off  |  No MIDI output - mode is remembered, AUTO or TRIGGER re-enables" },
        { 240.0f, [] {}, "Playback Settings  |  Configure start bar and loop count" },
        { 240.0f, [this] { roll->playbackMode = 1; }, "Configure Triggers  |  Set up MIDI note cues for trigger mode" },
        { 270.0f, [] {}, "Grid settings  |  Current: " + roll->getGridDivisionLabel() },
        { 325.0f, [] {}, "Groove  |  swing, accent and feel  (Shift+G)" },
        { 325.0f, [this] { roll->grooveSettings.enabled = true; roll->grooveSettings.swing = 0.336f; },
          "Groove  |  swing 34%  -  click to change or remove" },
        { 360.0f, [this] { roll->timeSnapping = roll->pitchSnapping = false; }, "Snapping  (Off)  |  Click to configure" },
        { 360.0f, [this] { roll->pitchSnapping = true; }, "Snapping  (On)  |  Click to configure" },
        { 400.0f, [this] { roll->scaleHighlight = false; }, "Scale Highlight  (Off)  |  Click to configure" },
        { 400.0f, [this] { roll->scaleHighlight = true; roll->scaleLock = false; }, "Scale Highlight  (On)  |  Click to configure" },
        { 400.0f, [this] { roll->scaleLock = true; }, "Scale Lock  (On)  |  Click to configure" },
    };
    for (const auto& c : cases)
    {
        c.setup();
        hover (c.x, y);
        EXPECT_EQ (hoverHint(), c.text) << c.x;
        EXPECT_TRUE (cursorIs (C::PointingHandCursor)) << c.x;
    }
    // Empty parts of the strip give no hint and the normal cursor.
    hover (50.0f, y);
    EXPECT_TRUE (hoverHint().isEmpty());
    EXPECT_TRUE (cursorIs (C::NormalCursor));
}

TEST_F (RollHoverTest, LoopFlagTextFollowsTheLoopState)
{
    struct Case { bool manual, ghosted; const char* text; };
    // All four combinations of the two flags, each with its own text.
    const Case cases[] = {
        { false, true, hints::loopNone },
        { true, true, hints::loopOffPinned },
        { true, false, hints::loopPinned },
        { false, false, hints::loopFollows },
    };
    roll->loopEndBeat = 8.0;
    for (const auto& c : cases)
    {
        roll->loopEndManual = c.manual;
        roll->loopMarkerGhosted = c.ghosted;
        // Read again for each case, after the flags are set, because they move the flag: when the
        // loop is ghosted and not manual it sits beside the loop start instead of at loopEndBeat.
        const float fx = roll->getLoopEndX();
        hover (fx + 12.0f, static_cast<float> (roll->headerHeight) + 3.0f);
        EXPECT_TRUE (roll->loopFlagHovered);
        EXPECT_EQ (hoverHint(), juce::String::fromUTF8 (c.text)) << c.manual << c.ghosted;
        EXPECT_TRUE (cursorIs (C::PointingHandCursor));
        // One pixel further right is already outside, so 12 pixels from the flag's x is the last
        // whole pixel that hits.
        hover (fx + 13.0f, static_cast<float> (roll->headerHeight) + 3.0f);
        EXPECT_FALSE (roll->loopFlagHovered);
    }
    // The middle dot is one UTF-8 character.
    EXPECT_EQ (juce::String::fromUTF8 (hints::loopPinned).indexOfChar (0x00B7), 26);
    // No notes and no loop: the flag sits 16 pixels right of the loop start.
    roll->loopEndManual = false;
    roll->loopMarkerGhosted = true;
    EXPECT_FLOAT_EQ (roll->getLoopEndX(), roll->beatToX (roll->loopWrapStart) + 16.0f);
}

TEST_F (RollHoverTest, ModePillSetsTheHintAndTheNoteAreaStillRuns)
{
    roll->tool = kToolPencil;
    const float s = roll->uiScale();
    // Aims at the third pill from the top: 4 pixels below the header, past two pills of 20 scaled
    // pixels with 2 pixel gaps, then 5 pixels in. At a scale of 1 that is 53 pixels below the
    // header.
    const float x = static_cast<float> (roll->getWidth()) - 1.0f - 25.0f * s;
    const float y = static_cast<float> (roll->headerHeight) + 4.0f + 2.0f * (20.0f * s + 2.0f) + 5.0f;
    hover (x, y);
    // The pill fills the hover hint without ending the move, so the Pencil's empty grid text still
    // reaches the status line and the cursor stays the tool's, not the pointing hand.
    EXPECT_EQ (hoverHint(), juce::String ("MPE (Y) - Slide / Timbre (CC74)"));
    EXPECT_EQ (statusHint(), "(" + getToolRegistry().getKeyText (toolPencil) + ") Pencil  |  Click: Place note  |  DblClick note: Add pitch point");
    EXPECT_TRUE (cursorIsTool (kToolPencil));
}

TEST_F (RollHoverTest, PencilNoteAreaTexts)
{
    roll->tool = kToolPencil;
    const int plain = addNote (64, 1.0, 2.0);
    const juce::String k = "(" + getToolRegistry().getKeyText (toolPencil) + ") ";

    hover (onNote (plain));
    EXPECT_EQ (statusHint(), k + hints::pencilNote);
    EXPECT_TRUE (cursorIsHand());

    // Its end edge: the end resize (plain notes only).
    const float endX = roll->beatToX (3.0);
    hover (endX - 1.0f, onNote (plain).y);
    EXPECT_EQ (statusHint(), juce::String (hints::endEdge));
    EXPECT_TRUE (roll->hover.resizeAtEnd);
    // No other note begins at beat 3, so this is an end edge on its own and not a shared one.
    EXPECT_FALSE (roll->hover.resizeEdgesTouch);

    // Empty grid.
    hover (emptyCanvas());
    EXPECT_EQ (statusHint(), k + hints::pencilEmpty);
    EXPECT_TRUE (cursorIsTool (kToolPencil));
}

TEST_F (RollHoverTest, TouchingEdgesSplitTheGapBetweenEndAndStart)
{
    roll->tool = kToolPencil;
    // The first note covers beats 1 to 3 and the second beats 3 to 5 on the same row, so they meet
    // exactly at beat 3.
    const int left = addNote (64, 1.0, 2.0);
    addNote (64, 3.0, 2.0);
    const float edge = roll->beatToX (3.0), y = onNote (left).y;
    // One pixel left of the meeting point picks the first note's end, one pixel right the second
    // note's start. Both sides report that the edges touch, so resizeAtEnd is what tells them
    // apart.
    hover (edge - 1.0f, y);
    EXPECT_TRUE (roll->hover.resizeEdgesTouch);
    EXPECT_TRUE (roll->hover.resizeAtEnd);
    EXPECT_EQ (statusHint(), juce::String (hints::edgeShared));
    hover (edge + 1.0f, y);
    EXPECT_TRUE (roll->hover.resizeEdgesTouch);
    EXPECT_FALSE (roll->hover.resizeAtEnd);
    EXPECT_EQ (statusHint(), juce::String (hints::startEdge));
}

TEST_F (RollHoverTest, NoteWithPitchPointsOffersNoEndResize)
{
    roll->tool = kToolPencil;
    // Same row, start and length as the plain note in PencilNoteAreaTexts, and the mouse goes to
    // the same spot. The pitch points are the difference that takes the end resize away.
    auto n = curve (64, 1.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
    const int id = add (n);
    hover (roll->beatToX (3.0) - 1.0f, onNote (id).y);
    EXPECT_NE (statusHint(), juce::String (hints::endEdge));
    EXPECT_FALSE (roll->hover.resizeAtEnd && statusHint() == hints::endEdge);
}

TEST_F (RollHoverTest, OtherToolsOverTheGrid)
{
    const int id = addNote (64, 1.0, 2.0);

    roll->tool = kToolSelect;
    hover (onNote (id));
    EXPECT_TRUE (cursorIsTool (kToolSelect));  // not selected: no hand
    // The Select tool shows the hand once the note under the mouse is selected, since hovering
    // alone does not select it.
    roll->selectedNoteIds = { id };
    hover (onNote (id, 0.4f));
    EXPECT_TRUE (cursorIsHand());

    roll->tool = kToolCut;
    const auto e = emptyCanvas();
    // The 3 pixel offset gives the snap something to move. The expected x goes through the same
    // beat conversion and snap, so it holds at whatever zoom the fixture uses.
    hover (e.x + 3.0f, e.y);
    EXPECT_TRUE (roll->canvas.crosshairVisible);
    EXPECT_FLOAT_EQ (roll->canvas.crosshairX, roll->beatToX (roll->snapBeat (roll->xToBeat (e.x + 3.0f), false)));
    // Alt turns snapping off: the crosshair is hidden and its x is the raw mouse position.
    hover (e.x + 3.0f, e.y, kAlt);
    EXPECT_FALSE (roll->canvas.crosshairVisible);
    EXPECT_FLOAT_EQ (roll->canvas.crosshairX, e.x + 3.0f);

    roll->tool = kToolPoint;
    // The Point tool needs Ctrl for the crosshair, and the plain move after it must hide it again.
    hover (e.x, e.y, kCtrl);
    EXPECT_TRUE (roll->canvas.crosshairVisible);
    hover (e.x, e.y);
    EXPECT_FALSE (roll->canvas.crosshairVisible);

    roll->tool = kToolCamera;
    hover (e);
    EXPECT_TRUE (cursorIs (C::CrosshairCursor));

    roll->tool = kToolPerform;
    hover (e);
    EXPECT_EQ (roll->hover.performHoverRow, roll->yToNoteNumber (e.y));
    EXPECT_EQ (roll->hover.performHoverPos, e.roundToInt());
    roll->mouseExit (rollMouseEvent (*roll, e.x, e.y));
    // INT_MIN stands for no row. Zero would not do, as it is a valid note number.
    EXPECT_EQ (roll->hover.performHoverRow, INT_MIN);
}

TEST_F (RollHoverTest, LanesPanelTabsButtonsAndLaneTexts)
{
    roll->tool = kToolPencil;
    roll->expressionPanelOpen = true;
    const float bandTop = roll->getRollContentArea().getBottom();
    auto& ex = roll->expr;
    // The four tabs are 85 pixels wide and start every 90 pixels from x 60, so x 100 falls on the
    // first and x 380 on the fourth, which spans 330 to 415. Everything is placed from the content
    // area's bottom, so the test does not depend on the panel's height.
    ex.tabViewport = { 60.0f, bandTop + 2.0f, 500.0f, 30.0f };
    for (size_t i = 0; i < 4; ++i)
        ex.tabRects[i] = { 60.0f + 90.0f * static_cast<float> (i), bandTop + 2.0f, 85.0f, 30.0f };
    ex.snapRect = { 800.0f, bandTop + 5.0f, 20.0f, 20.0f };
    ex.recRect = { 830.0f, bandTop + 5.0f, 20.0f, 20.0f };

    hover (100.0f, bandTop + 10.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::laneTabs[0]));
    hover (380.0f, bandTop + 10.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::laneTabs[3]));
    EXPECT_TRUE (cursorIs (C::PointingHandCursor));

    // The extra line of the tip depends on this state, while the status text and the title are
    // checked for the button itself.
    ex.snapOn = true;
    hover (810.0f, bandTop + 10.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::snapStatus));
    EXPECT_EQ (roll->hoverTip.title, juce::String ("Snap"));
    EXPECT_EQ (roll->hoverTip.extra, juce::String (hints::snapTipOn));

    // Record arm follows the active tab's flag.
    roll->expressionLaneTab = kExpressionVelocity;
    ex.recArmed[0] = false;
    hover (840.0f, bandTop + 10.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::armStatusOff));
    roll->expressionLaneTab = kExpressionPressure;
    ex.recArmed[1] = true;
    hover (841.0f, bandTop + 10.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::armStatusOn));

    // The resize edge.
    hover (300.0f, bandTop + 1.0f);
    EXPECT_TRUE (cursorIs (C::UpDownResizeCursor));

    // The lane area's base texts by selection.
    const auto lane = roll->getExpressionLaneArea();
    const float ly = lane.getCentreY();
    // The Pressure tab is still active from the arm check, which is why these texts begin with its
    // name.
    hover (600.0f, ly);
    EXPECT_EQ (statusHint(), juce::String ("Pressure / Z (Aftertouch)") + hints::laneNoNote);
    const int a = addNote (60, 1.0, 1.0), b = addNote (62, 2.0, 1.0), c = addNote (64, 3.0, 1.0);
    roll->focusedNoteId = a;
    roll->selectedNoteIds = { a, b, c };
    hover (600.0f, ly + 1.0f);
    EXPECT_EQ (statusHint(), juce::String ("Pressure / Z (Aftertouch)  |  3") + hints::laneNotesTail);
    // Selected points come before selected notes: the text now counts the 2 points although 3
    // notes are still selected.
    ex.exprPointSelection.owner = a;
    ex.exprPointSelection.indices = { 0, 1 };
    hover (600.0f, ly + 2.0f);
    EXPECT_EQ (statusHint(), juce::String ("Pressure / Z (Aftertouch)  |  2") + hints::lanePointsTail);
    // The velocity lane has a fixed text, so the note and point selections left from above do not
    // show in it.
    roll->expressionLaneTab = kExpressionVelocity;
    hover (600.0f, ly + 3.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::velocityLane));
}

TEST_F (RollHoverTest, CollapsedLanesPanelOnlyTestsItsStrip)
{
    roll->tool = kToolPencil;
    roll->expressionPanelOpen = false;
    const float bandTop = roll->getRollContentArea().getBottom();
    // The pill rects are indexed one below the pill's constant.
    roll->pills.rects[kPillTimeSnap - 1] = { 500.0f, bandTop + 5.0f, 40.0f, 20.0f };
    roll->expr.tabRects[0] = { 60.0f, bandTop + 2.0f, 85.0f, 30.0f };  // left over from the open panel
    hover (510.0f, bandTop + 10.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::collapsedLaneButtons[2]));
    // This is inside the stale tab rect. With the panel closed such a rect must be ignored, or the
    // mouse would find tabs that are not on screen.
    hover (100.0f, bandTop + 10.0f);
    EXPECT_NE (statusHint(), juce::String (hints::laneTabs[0]));
}

TEST_F (RollHoverTest, ScanPanelTipsAndAScrolledAwayRow)
{
    roll->scanPanelRect = { 600.0f, 150.0f, 300.0f, 300.0f };
    auto& r = roll->hover.regions;
    // The viewport covers y 200 to 400 inside a panel covering 150 to 450. A scrolling row counts
    // only where the viewport shows it, while the fixed Layers tab at y 160 is tested without that
    // limit.
    r.scanViewport = { 600.0f, 200.0f, 300.0f, 200.0f };
    r.scanTipRects[0] = { 610.0f, 210.0f, 100.0f, 40.0f };   // level curve, inside the viewport
    r.scanTipRects[1] = { 610.0f, 410.0f, 100.0f, 20.0f };   // colour strip, scrolled below the viewport
    r.scanTipRects[23] = { 610.0f, 160.0f, 40.0f, 20.0f };   // Layers tab, fixed
    r.scanTipRects[13] = { 720.0f, 210.0f, 20.0f, 20.0f };   // the two octave buttons
    r.scanTipRects[14] = { 750.0f, 210.0f, 20.0f, 20.0f };

    hover (620.0f, 220.0f);
    EXPECT_EQ (roll->hoverTip.title, juce::String ("Level curve"));
    EXPECT_EQ (statusHint(), juce::String ("Level curve  |  ") + hints::scanTips[0].body);
    // The tip hangs below the whole panel and not below its row: the panel ends at y 450 and the
    // gap is 6 scaled pixels, so y is 456 at a scale of 1.
    EXPECT_FLOAT_EQ (roll->hoverTip.placement.y, 450.0f + 6.0f * roll->uiScale());
    EXPECT_TRUE (cursorIs (C::PointingHandCursor));
    // The same row gets another body when the level does not come from a layer, so the text has to
    // be chosen on each move and not kept with the rect.
    r.scanLevelFromLayer = false;
    hover (621.0f, 220.0f);
    EXPECT_EQ (roll->hoverTip.text, juce::String (hints::scanLevelCurveFrameBody));

    hover (620.0f, 170.0f);
    EXPECT_EQ (statusHint(), juce::String ("Layers  |  ") + hints::scanTips[23].body);

    // Scrolled out of the viewport: no tip, no hand.
    hover (620.0f, 420.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::scanPanel));
    EXPECT_TRUE (cursorIs (C::NormalCursor));

    // The two octave buttons share one tip: moving between them keeps its delay.
    hover (730.0f, 220.0f);
    const double showAt = roll->hoverTip.showAtMs;
    clock.advance (100.0);
    // The clock has moved on 100 ms, so a restarted delay would give a later showAtMs. The anchor
    // still moves to the second button.
    hover (760.0f, 220.0f);
    EXPECT_EQ (roll->hoverTip.showAtMs, showAt);
    EXPECT_EQ (roll->hoverTip.anchor, r.scanTipRects[14]);

    // The extraction page's run button names the engine it runs.
    r.scanTipRects[hints::scanTipAnalyze] = { 610.0f, 300.0f, 100.0f, 28.0f };
    hover (620.0f, 310.0f);
    EXPECT_EQ (roll->hoverTip.title, juce::String ("Analyze"));
    // The engine flag is read at the next move, so the title and body change although the rect
    // stays the same.
    r.scanClassicEngine = true;
    hover (621.0f, 310.0f);
    EXPECT_EQ (roll->hoverTip.title, juce::String ("Extract (classic)"));
    EXPECT_TRUE (roll->hoverTip.text.contains ("grid extractor")) << roll->hoverTip.text;
    EXPECT_FALSE (roll->hoverTip.text.contains ("new engine")) << roll->hoverTip.text;

    // Hidden settings: the panel is not claimed.
    r.scanSettingsHidden = true;
    hover (620.0f, 220.0f);
    EXPECT_NE (statusHint(), juce::String ("Level curve  |  ") + hints::scanTips[0].body);
}

TEST_F (RollHoverTest, LfoBadgesAndSegmentButtons)
{
    auto& r = roll->hover.regions;
    // The first badge is an empty rect, so the expected index 1 shows that the position in the
    // list is reported and that empty entries keep their place.
    r.lfoAddBadges = { {}, { 500.0f, 300.0f, 10.0f, 10.0f } };
    hover (497.0f, 305.0f);  // within the 4-pixel margin
    EXPECT_EQ (roll->hover.hoveredLfoAddBadge, 1);
    EXPECT_EQ (hoverHint(), juce::String (hints::lfoAddBadge));
    EXPECT_TRUE (cursorIs (C::UpDownResizeCursor));
    hover (480.0f, 305.0f);
    EXPECT_EQ (roll->hover.hoveredLfoAddBadge, -1);

    // An active segment: its buttons, grown by 3 pixels.
    auto n = curve (64, 1.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } });
    NoteLfo lfo;
    lfo.t0 = 0.25;
    lfo.t1 = 0.75;
    n.LFO = { lfo };
    const int id = add (n);
    // Marks the LFO just added as the active segment, by note id and LFO index, before its button
    // rects are tried.
    roll->hits.activeLfoSegment = { id, 0 };
    r.lfoSpeedLocks = { juce::Rectangle<float> { 700.0f, 120.0f, 12.0f, 12.0f }, juce::Rectangle<float> { 720.0f, 120.0f, 12.0f, 12.0f } };
    r.lfoPhaseButton = { 740.0f, 120.0f, 12.0f, 12.0f };
    r.lfoBounds[1] = { 760.0f, 120.0f, 6.0f, 12.0f };
    struct Case { float x; const char* text; C::StandardCursorType cursor; };
    // The first and last cases rely on the margin: 698 is 2 pixels left of the first lock, and 768
    // is 2 pixels past the bound's right edge at 766.
    const Case cases[] = {
        { 698.0f, hints::speedLockStart, C::PointingHandCursor },
        { 726.0f, hints::speedLockEnd, C::PointingHandCursor },
        { 746.0f, hints::lfoPhase, C::PointingHandCursor },
        { 768.0f, hints::lfoBound, C::LeftRightResizeCursor },
    };
    for (const auto& c : cases)
    {
        hover (c.x, 126.0f);
        EXPECT_EQ (hoverHint(), juce::String (c.text)) << c.x;
        EXPECT_TRUE (cursorIs (c.cursor)) << c.x;
    }
    // The selection's LFO and Chop buttons.
    roll->hits.activeLfoSegment = kNoHit;
    r.selectionChopButton = { 300.0f, 500.0f, 30.0f, 14.0f };
    hover (310.0f, 505.0f);
    EXPECT_EQ (roll->hover.hoveredSelectionAction, 1);
    EXPECT_EQ (hoverHint(), juce::String (hints::selectionChop));
}

TEST_F (RollHoverTest, ModalOpenSkipsTheTransformToolsButMpeRecordDoesNot)
{
    FakeTransformTools tools;
    // The roll keeps a pointer to this local object, so it has to be set back to null before the
    // test body ends; the roll lives on in the fixture.
    roll->transformTools = &tools;
    roll->designModalOpen = true;
    hover (500.0f, 300.0f);
    EXPECT_EQ (tools.freeTransformHovers, 0);
    EXPECT_TRUE (cursorIs (C::NormalCursor));  // the Design modal's cursor
    roll->designModalOpen = false;
    // The MPE record panel lets the move through to the tools. Neither claims it, so free
    // transform is asked and then detune, once each.
    roll->mpeRecordOpen = true;
    hover (500.0f, 300.0f);
    EXPECT_EQ (tools.freeTransformHovers, 1);
    EXPECT_EQ (tools.detuneHovers, 1);
    // A claiming tool ends the move before anything else.
    roll->mpeRecordOpen = false;
    tools.claimFreeTransform = true;
    roll->statusText = "kept";
    hover (500.0f, 300.0f);
    EXPECT_EQ (statusHint(), juce::String ("kept"));
    // Still 1: free transform is asked first, and its claim keeps detune from being asked at all.
    // The kept status text shows that no later region ran either.
    EXPECT_EQ (tools.detuneHovers, 1);
    roll->transformTools = nullptr;
}

TEST_F (RollHoverTest, PinnedHandCursorIgnoresSmallMoves)
{
    // The pin remembers where the pointer is when the hand cursor is set, so this has to come
    // before setHandCursor.
    clock.pointer = { 400.0f, 300.0f };
    roll->setHandCursor (false);
    ASSERT_NE (roll->hover.cursorPinnedUntil, 0u);
    roll->statusText = "pinned";
    hover (402.0f, 302.0f);  // under 4 pixels
    EXPECT_EQ (statusHint(), juce::String ("pinned"));
    EXPECT_NE (roll->hover.cursorPinnedUntil, 0u);
    // Exactly 4 pixels away is enough to let go. The clock has not moved, so it is the distance
    // and not the time that ends the pin; the same move then runs the chain and replaces the text.
    hover (404.0f, 300.0f);
    EXPECT_EQ (roll->hover.cursorPinnedUntil, 0u);
    EXPECT_NE (statusHint(), juce::String ("pinned"));
}

TEST_F (RollHoverTest, RegionTextsDoNotOutliveTheirRegion)
{
    auto& r = roll->hover.regions;
    r.recordChip = { 600.0f, 10.0f, 40.0f, 20.0f };
    hover (610.0f, 20.0f);
    EXPECT_EQ (statusHint(), juce::String (hints::recordChip));
    // The Select tool has no text of its own over empty grid, so an old text would show. The
    // Pencil would write its own and hide the mistake.
    roll->tool = kToolSelect;
    hover (emptyCanvas());
    EXPECT_TRUE (statusHint().isEmpty());

    // A tool button's hint goes when the mouse enters the grid.
    const auto b = roll->getPlaybackBarLayout().getButton (0);
    hover (b.getCentre());
    EXPECT_FALSE (hoverHint().isEmpty());
    // This checks the other slot: the tool button wrote the hover hint, not the status text, and
    // each has to be cleared.
    hover (emptyCanvas());
    EXPECT_TRUE (hoverHint().isEmpty());
}

TEST_F (RollHoverTest, HoverTipClearsOutsideItsAnchorAndOnExit)
{
    roll->setHeaderTip ({ 100.0f, 100.0f, 50.0f, 50.0f }, "T", "body", "TIP: x");
    // Inside the anchor the tip survives a move, even though no region there has set it again.
    hover (120.0f, 120.0f);
    EXPECT_EQ (roll->hoverTip.title, juce::String ("T"));
    hover (300.0f, 300.0f);
    EXPECT_TRUE (roll->hoverTip.title.isEmpty());

    roll->setHeaderTip ({ 100.0f, 100.0f, 50.0f, 50.0f }, "T", "body", "TIP: x");
    roll->repeatSpanHoverValue = 2;
    // The exit point is still inside the anchor, so leaving the component clears the tip whatever
    // the position.
    roll->mouseExit (rollMouseEvent (*roll, 120.0f, 120.0f));
    EXPECT_TRUE (roll->hoverTip.title.isEmpty());
    EXPECT_EQ (roll->repeatSpanHoverValue, 0);
}

TEST_F (RollHoverTest, PlayheadHandleAndLine)
{
    roll->setPlayheadBeat (4.0);
    const float cx = roll->beatToX (4.0), hh = static_cast<float> (roll->headerHeight);
    struct Case { float x, y; bool over; };
    // Each pair brackets a limit. The handle reaches 7 pixels sideways but not 8, and goes from 10
    // pixels above the header's bottom to at least 4 below it. Further down just the line counts,
    // where 3 pixels to the left hits and 4 to the right does not.
    const Case cases[] = {
        { cx + 7.0f, hh - 10.0f, true },  { cx + 7.0f, hh + 4.0f, true },  { cx + 8.0f, hh, false },
        { cx - 3.0f, hh + 100.0f, true }, { cx + 4.0f, hh + 100.0f, false }, { cx, hh - 11.0f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roll->isOverPlayheadHandle (c.x, c.y), c.over) << c.x - cx << " " << c.y - hh;
    // Scrolled out of view: never.
    roll->viewStartBeat = 40.0f;
    for (const float y : { hh - 5.0f, hh + 50.0f })
        EXPECT_FALSE (roll->isOverPlayheadHandle (roll->beatToX (4.0), y));
}

TEST_F (RollHoverTest, StampGhostMovesASoundingPreviewChord)
{
    struct Chords : RollStampChords
    {
        int chordCount (int) const override { return 2; }
        // A major triad for every family and index, so the expected notes are the row plus 0, 4
        // and 7.
        std::vector<int> chordIntervals (int, int) const override { return { 0, 4, 7 }; }
        juce::String familyName (int) const override { return "Triads"; }
        juce::String chordName (int, int) const override { return "Major"; }
    } chords;
    roll->stampChords = &chords;
    roll->tool = kToolStamp;
    auto& st = roll->hover.stamp;
    const auto e = emptyCanvas();

    // Nothing sounds: hovering starts nothing.
    hover (e);
    EXPECT_TRUE (sent.empty());
    EXPECT_EQ (roll->hover.stampGhostPos, e);

    // Sets up a preview chord as if it were already sounding on row 40, so the next move has
    // something to stop and replace.
    st.auditionRow = 40;
    st.auditionNotes = { 40, 44 };
    st.auditionChannels = { 2 };  // shorter: the second note is on 16
    hover (e.x, e.y + 1.0f);
    const int row = roll->yToNoteNumber (e.y + 1.0f);
    // An ASSERT, because the lines below index the first four messages and would read past the end
    // of a shorter list.
    ASSERT_GE (sent.size(), 4u);
    // Each old note gets its note-off and then a pitch wheel back at the centre, 8192, on its own
    // channel. Without the reset a bend would carry over to the next note on that channel.
    EXPECT_TRUE (sent[0].isNoteOff() && sent[0].getChannel() == 2 && sent[0].getNoteNumber() == 40);
    EXPECT_TRUE (sent[1].isPitchWheel() && sent[1].getPitchWheelValue() == 8192);
    EXPECT_TRUE (sent[2].isNoteOff() && sent[2].getChannel() == 16);
    EXPECT_TRUE (sent[3].isPitchWheel() && sent[3].getChannel() == 16);
    std::vector<std::pair<int, int>> ons;
    for (const auto& m : sent)
        if (m.isNoteOn())
            ons.emplace_back (m.getChannel(), m.getNoteNumber());
    // The new chord takes one channel per note from 2 upwards. On row 60 that would be 60 on
    // channel 2, 64 on 3 and 67 on 4.
    const std::vector<std::pair<int, int>> expected { { 2, row }, { 3, row + 4 }, { 4, row + 7 } };
    EXPECT_EQ (ons, expected);
    EXPECT_EQ (st.auditionRow, row);
    roll->stampChords = nullptr;
}

} // namespace
} // namespace tq::test
