// The press chain in its order. Regions whose presses a later feature builds hold their place
// here: a drawn control, open modal or panel whose presses are not built yet swallows the press
// (it never reaches the canvas behind it); other places pass the press on.

#include "pianoroll/link/RollLinkPanel.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/stamps/RollChordFeature.h"

#include "app/AppSettings.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

namespace tq
{

namespace
{

using Stage = RollPressStage;

bool inRect (const juce::Rectangle<float>& r, const RollPointer& p)
{
    return rectHolds (r, p.position.x, p.position.y);
}

// A press on a drawn button runs the command's hook; with no hook the press passes on.
std::function<bool (const RollPointer&)> hookOnRect (const juce::Rectangle<float>& rect,
                                                      const std::function<void()>& hook)
{
    // The lambda keeps references, not copies: the rectangle and the hook are read at each press,
    // so a layout or hook set after the chain was built still counts. Both arguments must
    // therefore outlive the chain; a temporary passed here would dangle.
    return [&rect, &hook] (const RollPointer& p)
    {
        if (! inRect (rect, p) || ! hook)
            return false;
        hook();
        return true;
    };
}

} // namespace

// Builds the list that pressAt makes once, on the first press that needs it, and walks until an
// entry returns true. Position is priority. The stages must stay in enum order, since firstEntryOf
// returns the first entry whose stage is at or past the wanted one: a modal entry placed among the
// early ones would make a press with a modal open start there and run the early entries after it.
// The lambdas hold r by reference and read its state at press time.
std::vector<RollPressEntry> PianoRollEditor::makePressChain (PianoRollEditor& r)
{
    // Stands in for an entry that has no press of its own yet but must keep its position in the
    // order.
    const auto passOn = [] (const RollPointer&) { return false; };

    std::vector<RollPressEntry> chain;
    // Leaves overHelpStrip empty, which means the entry is not asked before the help strip. An
    // entry drawn over the strip sets it through chain.back(), so that line must directly follow
    // its own add.
    const auto add = [&chain] (const char* name, Stage stage, std::function<bool (const RollPointer&)> run)
    { chain.push_back ({ name, stage, std::move (run), {} }); };

    // the early chain
    add ("freeTransform", Stage::early,
         [&r] (const RollPointer& p) { return r.transformTools != nullptr && r.transformTools->freeTransformMouseDown (p); });
    add ("detuneRail", Stage::early,
         [&r] (const RollPointer& p) { return r.transformTools != nullptr && r.transformTools->detuneMouseDown (p); });
    add ("toolHoldStroke", Stage::early, [&r] (const RollPointer& p) { return r.holdEraseMouseDown (p); });
    // Asked before warpHintStart, so where the two rectangles overlap the press closes the hint
    // and does not start the transform.
    add ("warpHintClose", Stage::early,
         [&r] (const RollPointer& p)
         {
             if (! inRect (r.boxes.warpHintCloseRect, p))
                 return false;
             AppSettings::getInstance().set (&AppSettings::warpHintDismissed, true);
             // Both rectangles are emptied at once, not left for the next paint, so a quick second
             // press does not find the area of the hint just closed.
             r.boxes.warpHintRect = {};
             r.boxes.warpHintCloseRect = {};
             r.repaint();
             return true;
         });
    add ("warpHintStart", Stage::early,
         [&r] (const RollPointer& p)
         {
             if (! inRect (r.boxes.warpHintRect, p) || ! r.commandHooks.startFreeTransform)
                 return false;
             r.commandHooks.startFreeTransform ({ r.selectedNoteIds.begin(), r.selectedNoteIds.end() });
             return true;
         });
    add ("repeatSpan", Stage::early, [&r] (const RollPointer& p) { return r.repeatSpanMouseDown (p); });
    // Takes no press: it notes the note under the pointer for the entries below. Above the
    // header's lower edge nothing is looked up: with headerHeight 40 and y 30 the flag is false
    // and the id -1, while y 55 runs findNoteAt. The flag tells "not looked up" from "looked up,
    // no note", which are both -1.
    add ("hoveredNote", Stage::early,
         [&r] (const RollPointer& p)
         {
             r.press.hoveredNoteLookedUp = p.position.y >= static_cast<float> (r.headerHeight);
             r.press.hoveredNoteId = r.press.hoveredNoteLookedUp
                                         ? r.findNoteAt (p.position.x, p.position.y, false, false)
                                         : -1;
             // A press that starts at the help strip or modal stage skips this entry, so pressAt
             // makes the same call itself in that case.
             r.grabPressFocusAndTimer();
             return false;
         });
    add ("recordArm", Stage::early, [&r] (const RollPointer& p)
         {
             auto* panels = RollRecordingPanels::of (r);
             return panels != nullptr && panels->pressRecArmPanel (p);
         });
    // Being asked is not the same as taking the press: run must still return true, otherwise the
    // strip gets it.
    chain.back().overHelpStrip = [] { return true; };  // the REC ARMED chip and its panel
    add ("earlyGestures", Stage::early, [&r] (const RollPointer& p) { return r.pressEarlyGestures (p); });
    add ("lfoHandles", Stage::early, [&r] (const RollPointer& p) { return r.pressLfoSegmentOverlay (p); });
    // Drops drags still marked active from an earlier press, so that this press's drag handlers do
    // not resume them, then passes on. Its place matters: a drag begun by an entry above survives
    // only if that entry took the press, and the entries below can begin new ones. Presses that
    // start at a later stage do not run this reset.
    add ("staleGestureReset", Stage::early,
         [&r] (const RollPointer&)
         {
             auto& s = r.press;
             auto& pp = r.pencilPress;
             pp.pitchPointDrag.active = pp.segmentDrag.active = pp.noteResize.active = pp.noteDrag.active = false;
             pp.newNoteDrag.active = pp.pointSelectionDrag.active = pp.pointBoxDrag.active = false;
             pp.curveBend.armed = pp.curveBend.armedForHold = false;
             pp.pendingPointAdd = {};
             for (auto& d : pp.expressionPointDrag)
                 d.active = false;
             // The move and new-point records are reset whole, including the stored note origins.
             // Paint select and pan lose only their active flag and keep their other fields.
             s.selectionMove = {};
             s.newPoint = {};
             s.paintSelect.active = false;
             s.pan.active = false;
             r.noteDragging = r.noteResizing = false;
             r.loopStartFlagDragging = r.loopEndFlagDragging = false;
             return false;
         });
    add ("quickActionBar", Stage::early, [&r] (const RollPointer& p) { return r.pressQuickActionBar (p); });
    add ("savePatternDialog", Stage::early, [&r] (const RollPointer& p) { return r.pressSavePatternDialog (p); });
    // The navigator needs the original mouse event, which exists only while mouseDown runs. A
    // press given straight to pressAt has none and passes on here.
    add ("navBar", Stage::early,
         [&r] (const RollPointer&) { return r.pressEvent != nullptr && r.navBarMouseDown (*r.pressEvent); });
    // Evaluated at each press, so docking or floating the bar changes the order without rebuilding
    // the chain.
    chain.back().overHelpStrip = [&r] { return r.navFloating; };  // the docked bar lies under the strip
    add ("chordPillMenu", Stage::early, [&r] (const RollPointer& p) { return r.pressChordPillMenu (p); });

    // the help strip
    add ("helpStrip", Stage::helpStrip, [&r] (const RollPointer& p) { return r.pressHelpStrip (p); });

    // the modal chain: an open modal takes every press, wherever it lies
    add ("setPitchModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressSetPitchModal (p); });
    add ("stretchBpmModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressStretchBpmModal (p); });
    add ("playbackSettingsModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressPlaybackSettings (p); });
    add ("tuningSnapModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressTuningSnapModal (p); });
    add ("mpeDefaultsModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressMpeDefaultsModal (p); });
    add ("mpeRecordModal", Stage::modal, [&r] (const RollPointer& p)
         {
             auto* panels = RollRecordingPanels::of (r);
             // Without the panels object the open flag alone decides, so an open modal still
             // blocks what lies behind it.
             return panels != nullptr ? panels->pressMpeRecordModal (p) : r.mpeRecordOpen;
         });
    // the scan set-up and the camera modal are drawn over the AI connect and Preferences modals
    add ("scanSetupModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressScanConfirmModal (p); });
    add ("cameraModal", Stage::modal, [&r] (const RollPointer& p)
         {
             auto* panels = RollRecordingPanels::of (r);
             return panels != nullptr ? panels->pressCameraModal (p) : r.cameraModalOpen;
         });
    // nothing is drawn in the AI connect modal: any press closes it
    add ("aiConnectModal", Stage::modal, [&r] (const RollPointer&)
         {
             if (! r.aiConnectOpen)
                 return false;
             r.aiConnectOpen = false;
             r.repaint();
             return true;
         });
    add ("preferencesModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressPreferencesModal (p); });
    // Asked before the link panel, so an open swap question gets the press first. pressAt also
    // starts at the modal stage while linkSwap is open.
    add ("linkSwapConfirm", Stage::modal, [&r] (const RollPointer& p)
         {
             auto* link = RollLinkPanel::of (r);
             return link != nullptr && link->pressSwapConfirm (p);
         });
    add ("linkPanel", Stage::modal, [&r] (const RollPointer& p)
         {
             auto* link = RollLinkPanel::of (r);
             return link != nullptr && link->pressPanel (p);
         });
    // Takes no press. It stands below the modals above, so a press they swallow leaves this memory
    // alone, and before the canvas entries, which may change the focus and selection it compares
    // with.
    add ("pressedNoteMemo", Stage::modal,
         [&r] (const RollPointer& p)
         {
             // Reuses the early lookup when there was one. After a header press or a start at a
             // later stage it has to look the note up here.
             const int id = r.press.hoveredNoteLookedUp ? r.press.hoveredNoteId
                                                        : r.findNoteAt (p.position.x, p.position.y, false, false);
             // With note 3 focused and notes 3 and 5 selected, a press on 7 gives true, on 5
             // false, and on empty space (-1) false.
             r.press.onUnselectedNote = id >= 0 && id != r.focusedNoteId && r.selectedNoteIds.count (id) == 0;
             // a double-click remembers whether its first click landed on a new note
             if (p.clickCount <= 1)
                 r.hover.pressSelectedNewNote = r.press.onUnselectedNote;
             // The length comes from the note focused before this press, so a note drawn by a
             // canvas entry below can match it. A focused id missing from the cache leaves the old
             // length.
             if (r.focusedNoteId >= 0)
                 if (const auto* focused = r.findCachedNote (r.focusedNoteId))
                     r.newNoteLength = focused->len;
             return false;
         });
    add ("exportModal", Stage::modal,
         [&r] (const RollPointer& p) { return r.exportModalOpen && r.exportModalPress (p.position); });
    add ("designModal", Stage::modal, [&r] (const RollPointer& p) { return r.pressDesignModal (p); });

    // panels, bars and the canvas
    add ("computerKeyboardButton", Stage::canvas,
         hookOnRect (r.canvas.keyboardMidiNoticeRect, r.commandHooks.showKeyboardMidiDialog));
    add ("scanCancel", Stage::canvas,
         [&r] (const RollPointer& p)
         {
             if (r.activeAnalyzer == nullptr || ! r.activeAnalyzer->isAnalysing() || ! inRect (r.canvas.scanCancelRect, p))
                 return false;
             // An analyzer of another type gets no cancel request, yet the press is still taken,
             // so it does not reach the canvas under the button.
             if (auto* analyzer = dynamic_cast<SpectralAnalyzer*> (r.activeAnalyzer))
                 analyzer->requestCancelLoad();
             r.repaint();
             return true;
         });
    add ("scanPanel", Stage::canvas, [&r] (const RollPointer& p) { return r.pressScanPanel (p); });
    add ("imageOverlayPanel", Stage::canvas, [&r] (const RollPointer& p) { return r.pressImageOverlayPanel (p); });
    add ("colourPicker", Stage::canvas,
         [&r] (const RollPointer& p) { return r.colourPickerFeature != nullptr && r.colourPickerFeature->press (p); });
    add ("shortcutSheet", Stage::canvas, [&r] (const RollPointer& p) { return r.pressShortcutSheet (p); });
    add ("sideButtons", Stage::canvas, [&r] (const RollPointer& p) { return r.pressSideButtons (p); });
    add ("toolbarBand", Stage::canvas, [&r] (const RollPointer& p) { return r.pressToolbarBand (p); });
    add ("bottomPanel", Stage::canvas, passOn);
    add ("expressionHeaderBand", Stage::canvas, [&r] (const RollPointer& p) { return r.pressExpressionHeaderBand (p); });
    add ("expressionLanes", Stage::canvas, [&r] (const RollPointer& p) { return r.pressExpressionLanes (p); });
    add ("middleOrPaintSelect", Stage::canvas, [&r] (const RollPointer& p) { return r.pressMiddleOrPaintSelect (p); });
    add ("toolStrip", Stage::canvas, [&r] (const RollPointer& p) { return r.pressToolStrip (p); });
    add ("rulerAndKeys", Stage::canvas, [&r] (const RollPointer& p) { return r.pressRulerOrKeys (p); });
    add ("bottomPanelSecond", Stage::canvas, passOn);
    // Takes the second and later clicks of a series, with any button. The first click has count 1
    // and goes on; the second has count 2 and ends here, so the tools below do not act twice on a
    // double-click. Entries that handle double-clicks must stand above this line.
    add ("multiClickStop", Stage::canvas, [] (const RollPointer& p) { return p.clickCount > 1; });
    add ("expressionCurvePress", Stage::canvas, [&r] (const RollPointer& p) { return r.pressExpressionCurve (p); });
    add ("beforeToolDispatch", Stage::canvas, [&r] (const RollPointer& p) { return r.pressBeforeToolDispatch (p); });
    // Takes every popup press except one on a point the stamp panel owns while the Stamp tool is
    // chosen. The tool entries below therefore see right presses only in that case.
    add ("rightPress", Stage::canvas, [&r] (const RollPointer& p) { return r.pressRightOnCanvas (p); });
    add ("highlightOrCut", Stage::canvas, [&r] (const RollPointer& p) { return r.pressHighlightOrCut (p); });
    add ("camera", Stage::canvas, [&r] (const RollPointer& p) { return r.pressCamera (p); });
    add ("brush", Stage::canvas, [&r] (const RollPointer& p) { return r.brushTool.press (p); });
    add ("perform", Stage::canvas, [&r] (const RollPointer& p) { return r.performTool.press (p); });
    add ("stamp", Stage::canvas, [&r] (const RollPointer& p) { return r.chordFeature->pressPlacement (p); });
    // The last entry: if it returns false too, the press ends with no taker.
    add ("pencilPointPress", Stage::canvas, [&r] (const RollPointer& p) { return r.pressPencilOrPoint (p); });
    return chain;
}

} // namespace tq
