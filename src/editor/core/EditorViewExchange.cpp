/*
 * Carries view and playback settings between the processor and the editor through one table, where
 * a row pairs a function that fills the editor side with one that writes it back. Restoring and
 * copying back both walk that table in order and differ in which rows they pick: by phase or
 * direction on the way in, by direction and the closing flag on the way out. The helpers at the
 * end serve the timer: one decides which loop region to send, one lists the lanes to route, and
 * two watches remember the last values seen so that work is done only on a change.
 */
#include "editor/core/EditorViewExchange.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{
namespace
{

using P = ProcessorViewSide;
using E = EditorViewSide;
using D = ExchangeDirection;

// Loads the values one by one, not as a single snapshot. What the processor calls tighten is the
// record's shape, and the groove row's copy back pairs the two the same way; a new groove value
// has to be added in both places.
GrooveSettings grooveFromProcessor (const PlaybackGrooveValues& v)
{
    GrooveSettings g;
    g.enabled = v.on.load();
    g.swing = v.swing.load();
    g.amount = v.amount.load();
    g.shape = v.tighten.load();
    g.accent = v.accent.load();
    g.division = v.division.load();
    return g;
}

// A row holds the value names, a description, the direction, the restore phases, whether closing
// writes it, then the restore and the copy-back function, with nullptr where a side has none. The
// functions capture nothing and work only on the two sides passed in, so one table can serve
// several editors. A value added to a two-way row belongs in both of its functions, or it will be
// lost in one direction.
std::vector<ViewExchangeEntry> buildTable()
{
    return {
        { "loopStartBar", "roll's start bar in the host", D::both, kRestoreBoth, true,
          [] (const P& p, E& e) { e.roll.loopStartBar = p.processor.block.loopStartBar.load(); },
          [] (const E& e, P& p) { p.processor.block.loopStartBar.exchange (e.roll.loopStartBar); } },
        { "-", "roll's time signature", D::restoreOnly, kRestoreFirst, false,
          [] (const P& p, E& e)
          {
              // The roll only receives the time signature; with no copy-back function, nothing in
              // this table writes it to the processor.
              const auto [num, den] = p.processor.getTimeSignature();
              e.roll.timeSigNumerator = num;
              e.roll.timeSigDenominator = den;
          },
          nullptr },
        { "loopEndBeat loopEndManual loopMarkerGhosted loopCount", "roll's loop marker values", D::both, kRestoreBoth, true,
          [] (const P& p, E& e)
          {
              e.roll.loopEndBeat = p.processor.loopEndBeat.load();
              e.roll.loopEndManual = p.processor.loopEndManual.load();
              e.roll.loopMarkerGhosted = p.processor.loopMarkerGhosted.load();
              e.roll.loopCount = p.processor.block.loopCount.load();
          },
          [] (const E& e, P& p)
          {
              // The results of the exchange calls are dropped, so they act as plain writes beside
              // the two stores.
              p.processor.loopEndBeat.exchange (e.roll.loopEndBeat);
              p.processor.loopEndManual.store (e.roll.loopEndManual);
              p.processor.loopMarkerGhosted.store (e.roll.loopMarkerGhosted);
              p.processor.block.loopCount.exchange (e.roll.loopCount);
          } },
        { "loopWrapStart", "roll's loop wrap start", D::both, kRestoreBoth, true,
          [] (const P& p, E& e) { e.roll.loopWrapStart = p.processor.getTransportChannel().current().loopWrapStart; },
          [] (const E& e, P& p)
          {
              // setTransportRange takes both ends, so the current effective end is read first and
              // handed back unchanged; only the wrap start comes from the roll.
              const auto now = p.processor.getTransportChannel().current();
              p.processor.setTransportRange (e.roll.loopWrapStart, now.loopEndEffective);
          } },
        { "-", "roll's ruler selection from the transport loop", D::restoreOnly, kRestoreBoth, false,
          [] (const P& p, E& e)
          {
              // The flag and both ends come from one reading of the transport, so they belong
              // together. The row has no copy back: what the timer sends for the loop is worked
              // out by decideLoopRegion below.
              const auto now = p.processor.getTransportChannel().current();
              e.roll.timeSelectionActive = now.loopOn;
              e.roll.timeSelectionStart = now.loopStart;
              e.roll.timeSelectionEnd = now.loopEnd;
          },
          nullptr },
        { "playbackMode triggerNote", "roll's playback mode and trigger note", D::both, kRestoreBoth, true,
          [] (const P& p, E& e)
          {
              e.roll.playbackMode = p.processor.block.playbackMode.load();
              e.roll.triggerNote = p.processor.triggerNote.load();
          },
          [] (const E& e, P& p)
          {
              p.processor.block.playbackMode.exchange (e.roll.playbackMode);
              p.processor.triggerNote.exchange (e.roll.triggerNote);
          } },
        { "scaleHighlight scaleRoot scaleMode scaleFlats", "setScaleHighlight and its getters", D::both, kRestoreBoth, true,
          [] (const P& p, E& e)
          { e.roll.setScaleHighlight (p.view.scaleHighlight, p.view.scaleRoot, p.view.scaleMode, p.view.scaleFlats); },
          [] (const E& e, P& p)
          {
              // The restore passes these four to a single setter in the order highlight, root,
              // mode, flats, while the way back reads one getter for each.
              p.view.scaleHighlight = e.roll.getScaleHighlight();
              p.view.scaleRoot = e.roll.getScaleRoot();
              p.view.scaleMode = e.roll.getScaleMode();
              p.view.scaleFlats = e.roll.getScaleFlats();
          } },
        { "scaleKeyChosen", "setScaleKeyChosen", D::both, kRestoreBoth, true,
          [] (const P& p, E& e) { e.roll.setScaleKeyChosen (p.view.scaleKeyChosen); },
          [] (const E& e, P& p) { p.view.scaleKeyChosen = e.roll.getScaleKeyChosen(); } },
        { "scaleLock scaleFold scalePredictor", "setScaleLock, setScaleFold, setScalePredictor", D::both, kRestoreRest,
          true,
          [] (const P& p, E& e)
          {
              e.roll.setScaleLock (p.view.scaleLock);
              e.roll.setScaleFold (p.view.scaleFold);
              e.roll.setScalePredictor (p.view.scalePredictor);
          },
          [] (const E& e, P& p)
          {
              p.view.scaleLock = e.roll.getScaleLock();
              p.view.scaleFold = e.roll.getScaleFold();
              p.view.scalePredictor = e.roll.getScalePredictor();
          } },
        { "viewScrollX viewScrollY viewZoomX viewZoomY", "restoreViewState and the view getters", D::both, kRestoreRest,
          true,
          [] (const P& p, E& e)
          { e.roll.restoreViewState (p.view.viewScrollX, p.view.viewScrollY, p.view.viewZoomX, p.view.viewZoomY); },
          [] (const E& e, P& p)
          {
              // The horizontal position is kept as the view's start beat and the vertical one in
              // rows. restoreViewState is given these same fields, so a getter with another unit
              // would move the view at the next restore.
              p.view.viewScrollX = e.roll.getViewStartBeat();
              p.view.viewScrollY = e.roll.getScrollRows();
              p.view.viewZoomX = e.roll.getZoomX();
              p.view.viewZoomY = e.roll.getZoomY();
          } },
        { "exprPanelOpen", "setExpressionPanelOpen", D::both, kRestoreRest, true,
          [] (const P& p, E& e) { e.roll.setExpressionPanelOpen (p.view.exprPanelOpen); },
          [] (const E& e, P& p) { p.view.exprPanelOpen = e.roll.isExpressionPanelOpen(); } },
        { "noteWidthFactor pitchPointSize playheadColor playheadOpacity playheadThickness spaceBarDAW",
          "roll display members", D::both, kRestoreBoth, true,
          [] (const P& p, E& e)
          {
              // These members are assigned directly, with no range check here, so a stored value
              // reaches the roll as it is.
              e.roll.noteWidthFactor = p.view.noteWidthFactor;
              e.roll.pitchPointSize = p.view.pitchPointSize;
              e.roll.playheadColor = p.view.playheadColor;
              e.roll.playheadOpacity = p.view.playheadOpacity;
              e.roll.playheadThickness = p.view.playheadThickness;
              e.roll.spaceBarDAW = p.view.spaceBarDAW;
          },
          [] (const E& e, P& p)
          {
              p.view.noteWidthFactor = e.roll.noteWidthFactor;
              p.view.pitchPointSize = e.roll.pitchPointSize;
              p.view.playheadColor = e.roll.playheadColor;
              p.view.playheadOpacity = e.roll.playheadOpacity;
              p.view.playheadThickness = e.roll.playheadThickness;
              p.view.spaceBarDAW = e.roll.spaceBarDAW;
          } },
        { "joinLen joinRand joinRMin joinRMax", "roll's join settings", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              e.roll.joinLen = p.view.joinLen;
              e.roll.joinRand = p.view.joinRand;
              e.roll.joinRMin = p.view.joinRMin;
              e.roll.joinRMax = p.view.joinRMax;
          },
          [] (const E& e, P& p)
          {
              p.view.joinLen = e.roll.joinLen;
              p.view.joinRand = e.roll.joinRand;
              p.view.joinRMin = e.roll.joinRMin;
              p.view.joinRMax = e.roll.joinRMax;
          } },
        { "uiTool", "setTool / getTool", D::both, kRestoreRest, true,
          [] (const P& p, E& e) { e.roll.setTool (p.view.uiTool); },
          [] (const E& e, P& p) { p.view.uiTool = e.roll.getTool(); } },
        { "uiTriplet uiGridFixed uiGridDotted uiGridVis", "roll grid members", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              e.roll.uiTriplet = p.view.uiTriplet;
              e.roll.uiGridFixed = p.view.uiGridFixed;
              e.roll.uiGridDotted = p.view.uiGridDotted;
              e.roll.uiGridVis = p.view.uiGridVis;
          },
          [] (const E& e, P& p)
          {
              p.view.uiTriplet = e.roll.uiTriplet;
              p.view.uiGridFixed = e.roll.uiGridFixed;
              p.view.uiGridDotted = e.roll.uiGridDotted;
              p.view.uiGridVis = e.roll.uiGridVis;
          } },
        { "uiGridOp", "roll grid opacity", D::copyBackOnly, 0, true, nullptr,
          [] (const E& e, P& p) { p.view.uiGridOp = e.roll.uiGridOp; } },
        { "uiLinkPanel", "roll's link panel flag", D::copyBackOnly, kRestoreRest, true,
          // Only the constructor restores it, and never in the standalone build.
          [] (const P& p, E& e) { e.roll.linkPanelOpen = p.view.uiLinkPanel && ! e.standalone; },
          [] (const E& e, P& p) { p.view.uiLinkPanel = e.roll.linkPanelOpen; } },
        { "uiClean", "setCleanUi / getCleanUi", D::both, kRestoreRest, true,
          [] (const P& p, E& e) { e.roll.setCleanUi (p.view.uiClean); },
          [] (const E& e, P& p) { p.view.uiClean = e.roll.getCleanUi(); } },
        { "uiReveal uiFollow uiMarker", "roll's reveal flag, follow mode and marker beat", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              e.roll.uiReveal = p.view.uiReveal;
              e.roll.uiFollow = p.view.uiFollow;
              e.roll.uiMarker = p.view.uiMarker;
          },
          [] (const E& e, P& p)
          {
              p.view.uiReveal = e.roll.uiReveal;
              p.view.uiFollow = e.roll.uiFollow;
              p.view.uiMarker = e.roll.uiMarker;
          } },
        { "uiExprH", "expression lane height, at least 150", D::both, kRestoreRest, true,
          [] (const P& p, E& e) { e.roll.expressionLaneHeight = std::max (150, p.view.uiExprH); },
          [] (const E& e, P& p) { p.view.uiExprH = e.roll.expressionLaneHeight; } },
        { "uiExprTab uiExprCc", "expression panel's lane, 0..3, or 4 with the controller lane's id (a lane that is gone "
          "reopens as velocity at the next paint)", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              // Tab 4 counts only together with a lane id of 0 or more; any other value is clamped
              // to 0..3. Tab 4 with id 7 stays 4, tab 4 with id -1 opens tab 3, and tab -2 opens
              // tab 0.
              const bool controller = p.view.uiExprTab == 4 && p.view.uiExprCc >= 0;
              e.roll.expressionLaneTab = controller ? 4 : std::clamp (p.view.uiExprTab, 0, 3);
              // For the fixed tabs the roll keeps whatever lane id it already had.
              if (controller)
                  e.roll.expressionCcLaneId = p.view.uiExprCc;
          },
          [] (const E& e, P& p)
          {
              const int tab = e.roll.expressionLaneTab;
              const bool controller = tab == 4 && e.roll.expressionCcLaneId >= 0;
              // Unlike the restore, which clamps to the nearest tab, this stores 0 for a tab that
              // is out of range, so tab 4 with no lane id is kept as 0, not 3. The id becomes -1
              // for the fixed tabs, which stops a later restore from picking an old controller
              // lane.
              p.view.uiExprTab = controller ? 4 : tab >= 0 && tab <= 3 ? tab : 0;
              p.view.uiExprCc = controller ? e.roll.expressionCcLaneId : -1;
          } },
        { "uiEDO", "roll's equal divisions, 1..128", D::both, kRestoreRest, false,
          [] (const P& p, E& e) { e.roll.edoDivisions = std::clamp (p.view.uiEDO, 1, 128); },
          [] (const E& e, P& p) { p.view.uiEDO = e.roll.edoDivisions; } },
        { "uiTab", "editor's active tab", D::both, kRestoreRest, true,
          [] (const P& p, E& e) { e.tab = p.view.uiTab == 1 ? 1 : 0; },
          [] (const E& e, P& p) { p.view.uiTab = e.tab == 1 ? 1 : 0; } },
        { "uiRampD uiRampT uiRampExt uiRampEnd", "roll's ramp settings", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              e.roll.setRampDepth (p.view.uiRampD);
              e.roll.setRampTime (p.view.uiRampT);
              e.roll.setRampExtend (p.view.uiRampExt);
              e.roll.setRampAtEnd (p.view.uiRampEnd);
          },
          [] (const E& e, P& p)
          {
              // The getters decide what is stored, so if a setter adjusts a restored value, the
              // adjusted one goes back.
              p.view.uiRampD = e.roll.getRampDepth();
              p.view.uiRampT = e.roll.getRampTime();
              p.view.uiRampExt = e.roll.getRampExtend();
              p.view.uiRampEnd = e.roll.getRampAtEnd();
          } },
        { "uiStrumAmt uiStrumDir uiStrumKeep", "roll's strum settings", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              e.roll.setStrumAmount (p.view.uiStrumAmt);
              e.roll.setStrumDirection (p.view.uiStrumDir);
              e.roll.setStrumKeep (p.view.uiStrumKeep);
          },
          [] (const E& e, P& p)
          {
              p.view.uiStrumAmt = e.roll.getStrumAmount();
              p.view.uiStrumDir = e.roll.getStrumDirection();
              p.view.uiStrumKeep = e.roll.getStrumKeep();
          } },
        { "uiNoteLen uiKbOctave", "new-note length, computer-keyboard octave", D::both, kRestoreRest, true,
          [] (const P& p, E& e)
          {
              e.roll.setNewNoteLength (p.view.uiNoteLen);
              e.roll.setKeyboardOctave (p.view.uiKbOctave);
          },
          [] (const E& e, P& p)
          {
              p.view.uiNoteLen = e.roll.getNewNoteLength();
              p.view.uiKbOctave = e.roll.getKeyboardOctave();
          } },
        { "autoColor SavedDesigns SavedExprGrads exprPitchGlobal exprPitchMin exprPitchMax exprPitchHz",
          "editor design lists and the roll's colour members", D::both, kRestoreFirst, true,
          [] (const P& p, E& e)
          {
              // Both lists are emptied before they are filled, because a restore can run more than
              // once on the same editor and would otherwise append the designs again.
              e.designs.clear();
              for (const auto& d : p.view.savedDesigns)
                  e.designs.push_back (d);
              e.exprGradients.clear();
              for (const auto& g : p.view.savedExprGrads)
                  e.exprGradients.push_back (g);
              e.roll.autoColor = p.view.autoColor;
              e.roll.exprPitchGlobal = p.view.exprPitchGlobal;
              e.roll.exprPitchMin = p.view.exprPitchMin;
              e.roll.exprPitchMax = p.view.exprPitchMax;
              e.roll.exprPitchHz = p.view.exprPitchHz;
          },
          [] (const E& e, P& p)
          {
              // The editor's lists replace the processor's completely, so an entry deleted in the
              // editor disappears here too. Empty editor lists empty these as well, which is why
              // the editor has to be restored before its first copy back.
              p.view.savedDesigns.clear();
              for (const auto& d : e.designs)
                  p.view.savedDesigns.push_back (d);
              p.view.savedExprGrads.clear();
              for (const auto& g : e.exprGradients)
                  p.view.savedExprGrads.push_back (g);
              p.view.autoColor = e.roll.autoColor;
              p.view.exprPitchGlobal = e.roll.exprPitchGlobal;
              p.view.exprPitchMin = e.roll.exprPitchMin;
              p.view.exprPitchMax = e.roll.exprPitchMax;
              p.view.exprPitchHz = e.roll.exprPitchHz;
          } },
        { "CustomNoteSettings", "roll's per-row note settings", D::both, kRestoreFirst, true,
          [] (const P& p, E& e)
          {
              // Clearing first drops rows that the processor no longer holds; assigning by key
              // alone would leave them in the roll.
              e.roll.customNoteSettings.clear();
              for (const auto& [note, setting] : p.view.customNoteSettings)
                  e.roll.customNoteSettings[note] = setting;
          },
          [] (const E& e, P& p)
          {
              // The same replacement the other way: a row setting removed in the roll must not
              // survive in the processor's map.
              p.view.customNoteSettings.clear();
              for (const auto& [note, setting] : e.roll.customNoteSettings)
                  p.view.customNoteSettings[note] = setting;
          } },
        { "grooveOn grooveSwing grooveAmount grooveTighten grooveAccent grooveDiv", "roll's groove record", D::both,
          kRestoreFirst, false,
          [] (const P& p, E& e) { e.roll.applyGrooveSettings (grooveFromProcessor (p.processor.playbackGroove)); },
          [] (const E& e, P& p)
          {
              // The six values are stored one after another, not as a unit. This row is left out
              // when the editor closes.
              const auto& g = e.roll.grooveSettings;
              auto& v = p.processor.playbackGroove;
              v.on.store (g.enabled);
              v.swing.store (g.swing);
              v.amount.store (g.amount);
              v.tighten.store (g.shape);
              v.accent.store (g.accent);
              v.division.store (g.division);
          } },
        { "tuneSnapOn tuneSnapIdx tuneSnapHz tuneRootSrc", "roll's tuning snap", D::both, kRestoreFirst, false,
          [] (const P& p, E& e)
          {
              e.roll.tuneSnapOn = p.view.tuneSnapOn;
              e.roll.tuneSnapIdx = p.view.tuneSnapIdx;
              e.roll.tuneSnapHz = p.view.tuneSnapHz;
              // A negative source is replaced by the editor's own root source. The copy back then
              // stores the value in use, so with a stored -1 and an editor source of 2, the roll
              // gets 2 and the next copy back writes 2; from then on the editor's source no longer
              // matters.
              e.roll.tuneRootSrc = p.view.tuneRootSrc < 0 ? e.jiRootSource : p.view.tuneRootSrc;
          },
          [] (const E& e, P& p)
          {
              p.view.tuneSnapOn = e.roll.tuneSnapOn;
              p.view.tuneSnapIdx = e.roll.tuneSnapIdx;
              p.view.tuneSnapHz = e.roll.tuneSnapHz;
              p.view.tuneRootSrc = e.roll.tuneRootSrc;
          } },
    };
}

} // namespace

const std::vector<ViewExchangeEntry>& getViewExchangeTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. C++ guarantees that the initialisation runs once even if
    // two threads arrive together.
    static const auto table = buildTable();
    return table;
}

// Runs the restore functions in table order and leaves the processor side untouched. Phase 0 asks
// for a full restore, any other value for the rows that carry one of its bits.
void restoreViewValues (const ProcessorViewSide& from, EditorViewSide& to, unsigned phase)
{
    for (const auto& entry : getViewExchangeTable())
    {
        if (entry.restore == nullptr)
            continue;
        // A nonzero phase looks at the phase bits alone and ignores the direction. That is how the
        // link panel row, marked copyBackOnly but given a phase, is still restored in a phased
        // call, while a phase 0 restore passes it over.
        if (phase != 0 ? (entry.phases & phase) == 0 : entry.direction == ExchangeDirection::copyBackOnly)
            continue;
        entry.restore (from, to);
    }
}

// The closing call is the narrower one: it writes a subset of the rows that an ordinary copy back
// writes.
void copyBackViewValues (const EditorViewSide& from, ProcessorViewSide& to, bool closing)
{
    for (const auto& entry : getViewExchangeTable())
    {
        if (entry.copyBack == nullptr || entry.direction == ExchangeDirection::restoreOnly)
            continue;
        // Among the two-way rows this holds back the equal divisions, the groove and the tuning
        // snap, so on closing the processor keeps the values it already has for them.
        if (closing && ! entry.writtenOnClose)
            continue;
        entry.copyBack (from, to);
    }
}

// ---- the timer's share of the exchange ------------------------------------------------------

LoopRegionSend decideLoopRegion (bool rollLoopOn, bool dragging, double start, double end, double currentStart,
                                 double currentEnd)
{
    LoopRegionSend r;
    // During a drag the result goes back before send is set, so ends that are still moving are not
    // marked for sending.
    if (dragging)
        return r;
    r.send = true;
    // A region shorter than 0.03125, or one whose end lies before its start, counts as no loop.
    // From 4.0 to 4.25 the loop is on; from 4.0 to 4.03 the length is 0.03 and it is not.
    if (rollLoopOn && end - start >= 0.03125)
    {
        r.on = true;
        r.start = start;
        r.end = end;
    }
    else
    {
        // With no loop to set, the current ends are passed back with send still set, so the off
        // state is delivered without the range being overwritten by a short or reversed one.
        r.start = currentStart;
        r.end = currentEnd;
    }
    return r;
}

// While known is false the call only records the pair and reports no change, so the first look at
// the settings is not taken for an edit. Calls with on/off, on/off and on/on then return false,
// false and true.
bool SnappingWatch::changed (bool timeSnapping, bool pitchSnapping)
{
    const bool differs = known && (time != timeSnapping || pitch != pitchSnapping);
    // Recorded on each call, changed or not, so one switch is reported once.
    known = true;
    time = timeSnapping;
    pitch = pitchSnapping;
    return differs;
}

std::vector<LaneRoutingEntry> buildLaneRouting (const CCLaneList& lanes, const std::function<bool (int)>& marksOutput)
{
    std::vector<LaneRoutingEntry> list;
    // Calling an empty std::function throws, so without a test function no lane counts as marked
    // and the list stays empty.
    if (! marksOutput)
        return list;
    // Entries keep the order of the lanes and are not merged: two marked lanes with the same
    // controller and channel give two entries that differ in id.
    for (const auto& lane : lanes)
        if (marksOutput (lane.id))
            list.push_back ({ lane.cc, lane.ch, lane.id });
    return list;
}

// Unlike SnappingWatch, this reports a change on its first call, so the routing is built at least
// once. All three values have to match to skip the work, because a different sequence or map may
// carry the same revision number. The pointer is only compared, never followed, so it need not
// refer to a live object.
bool LaneRoutingWatch::changed (std::int64_t revision, std::uint64_t mapIdentity, const void* lanesOf)
{
    if (seen && revision == ccRevision && mapIdentity == identity && lanesOf == sequence)
        return false;
    // The new values are remembered before the caller acts on the answer. A caller that gets true
    // and does not rebuild is not told again until something else changes.
    seen = true;
    ccRevision = revision;
    identity = mapIdentity;
    sequence = lanesOf;
    return true;
}

} // namespace tq

