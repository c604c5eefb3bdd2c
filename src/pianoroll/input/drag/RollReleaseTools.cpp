// The release steps of lanes, panels and tools: segment clicks, the key column and panel
// edges, the sounds a gesture left playing, the brush, Perform and trace commits, the lanes,
// the ruler's range and loop flag, and the Cut tool's line.

#include "pianoroll/input/drag/RollReleaseSteps.h"
#include "pianoroll/stamps/RollChordFeature.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr double kShortestNote = 1.0 / 32.0;
}

RollReleaseResult RollRelease::segmentClick()
{
    auto& marks = roll.pointMarks;
    if (roll.pencilPress.pointBoxDrag.active || roll.boxDrag.active)
        marks.hoveredSegment = { -1, -1 };
    const auto segment = std::exchange (marks.hoveredSegment, { -1, -1 });
    if (segment.first < 0 || segment.second < 0 || shift || roll.pencilPress.pendingPointAdd.noteId >= 0)
        return RollReleaseResult::next;
    roll.focusedNoteId = segment.first;
    roll.selectedPoints.clear();
    roll.selectedSegments.clear();
    roll.pointBoxRequested = false;
    roll.selectedSegments.insert (segment);
    roll.selectedPoints.insert ({ segment.first, segment.second });
    roll.selectedPoints.insert ({ segment.first, segment.second + 1 });
    return RollReleaseResult::next;
}

namespace
{
// A held simplify slider of the recording settings saves its value once; false when none is held.
bool endRecordSimplifyDrag (RollPanelSliderState& ps)
{
    if (ps.recordSimplifySlider < 0)
        return false;
    auto& settings = AppSettings::getInstance();
    if (std::exchange (ps.recordSimplifySlider, -1) == 0)
        settings.setRecordSimplifyStrength (settings.recordSimplifyStrength, true);
    else
        settings.setRecordSimplifyStrengthExpr (settings.recordSimplifyStrengthExpr, true);
    return true;
}
} // namespace

RollReleaseResult RollRelease::keyColumnAndPanel()
{
    auto& ps = roll.panelSliders;
    auto& settings = AppSettings::getInstance();
    if (endRecordSimplifyDrag (ps))
        return RollReleaseResult::end;
    if (ps.recordModalMoving)
    {
        ps.recordModalMoving = false;
        return RollReleaseResult::end;
    }
    if (roll.chromePress.ruler.keyboardResize)
    {
        roll.chromePress.ruler.keyboardResize = false;
        roll.setEditLane (0);
        settings.set (&AppSettings::pianoKeyUserWidth, roll.keyboardWidth);
        roll.repaint();
        return RollReleaseResult::end;
    }
    if (roll.bandPress.panelResize.active)
    {
        roll.bandPress.panelResize.active = false;
        roll.setEditLane (0);
        roll.repaint();
        return RollReleaseResult::end;
    }
    return RollReleaseResult::next;
}

// ---- sounds ------------------------------------------------------------------------------------

RollReleaseResult RollRelease::sound()
{
    soundRelease();
    return RollReleaseResult::next;
}

void RollRelease::soundRelease()
{
    auto* processor = roll.processor;
    bool allOff = false;
    auto& key = roll.keysInput.mousePressedKey;
    if (key >= 0 && processor != nullptr)
    {
        allOff = true;
        roll.sendRollMidi (juce::MidiMessage::noteOff (16, key, static_cast<juce::uint8> (0)));
        roll.repaint();
    }
    key = -1;
    const bool playing = processor != nullptr
                         && (roll.isProcessorPlaying() || (roll.processorPlayingFlag != nullptr && *roll.processorPlayingFlag));
    auto& preview = roll.keysInput.previewNote;
    if (preview >= 0 && processor != nullptr)
    {
        roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, 8192));
        roll.sendRollMidi (juce::MidiMessage::noteOff (16, preview, static_cast<juce::uint8> (0)));
        preview = -1;
        if (! (roll.pointMarks.pointDragActive && playing))
            allOff = true;
    }
    if (roll.releaseAuditionNotes())
        allOff = true;
    if (allOff && processor != nullptr)
    {
        roll.sendRollMidi (juce::MidiMessage::controllerEvent (16, 120, 0));
        roll.sendRollMidi (juce::MidiMessage::controllerEvent (16, 123, 0));
    }
}

// ---- panels and tools ----------------------------------------------------------------------------

RollReleaseResult RollRelease::panelsAndTools()
{
    auto& ps = roll.panelSliders;
    auto& settings = AppSettings::getInstance();
    // the brush panel
    if (ps.brushSimplifyDrag)
        settings.setBrushSimplify (settings.brushSimplify, true);
    if (ps.brushPanelMoving || ps.brushSimplifyDrag)
    {
        ps.brushPanelMoving = ps.brushSimplifyDrag = false;
        roll.setMouseCursor (roll.getToolCursor (kToolBrush));
        roll.repaint();
    }

    // the Stamp panel's drags end; the placement: the chord at the press, as long as the drag
    // (a click: the chord length)
    if (roll.chordFeature != nullptr)
    {
        roll.chordFeature->releasePanel();
        roll.chordFeature->stampPressBusy = false;
    }
    auto& rs = roll.releaseState;
    if (rs.stampPlacementPending && roll.tool == kToolStamp)
    {
        rs.stampPlacementPending = false;
        double length = roll.snapBeatNonNegative (roll.xToBeat (x), false) - rs.stampPressBeat;
        const bool click = length < 0.25;
        if (click)
            length = rs.stampChordLength;
        if (auto* stamp = roll.releaseSeams.stamp)
        {
            const auto chord = stamp->buildChord (rs.stampPressPitch, rs.stampPressBeat, length);
            if (! chord.empty())
            {
                roll.sequence->pushUndo();
                roll.selectedNoteIds.clear();
                roll.focusedNoteId = -1;
                for (const auto& c : chord)
                {
                    const int id = roll.sequence->addNote (c.nn, c.start, c.len);
                    roll.setFlatExpressionCurves (id);
                    roll.applyBrushDesignToNote (id);
                    roll.applyRowColourToNote (id, c.nn);
                    roll.sequence->setNoteVelocity (id, c.vel);
                    roll.selectedNoteIds.insert (id);
                    if (roll.focusedNoteId < 0)
                        roll.focusedNoteId = id;
                }
                if (roll.chordFeature != nullptr)
                    roll.chordFeature->predismiss (roll.focusedNoteId);
                roll.snapNotesToTuning (roll.selectedNoteIds);
            }
        }
        if (! click)
        {
            rs.stampChordLength = length;
            roll.newNoteLength = length;
        }
        roll.refreshNoteCache();
        roll.repaint();
    }

    // the Perform capture: the audition ends; a take gets a last sample at the playhead, then its note
    auto& take = roll.timerState.take;
    if (roll.tool == kToolPerform && (take.pending || take.recording))
    {
        auto& audition = roll.keysInput.previewNote;
        if (roll.processor != nullptr && audition >= 0)
        {
            roll.sendRollMidi (juce::MidiMessage::noteOff (16, audition, static_cast<juce::uint8> (0)));
            if (take.recording)
                roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, 8192));
        }
        audition = -1;
        take.pending = false;
    }
    if (roll.tool == kToolPerform && take.recording)
    {
        take.recording = false;
        const double playhead = roll.getPlayheadBeat();
        take.samples.push_back ({ playhead, roll.pitchUnderPoint (y), take.expressionValue });
        double last = playhead;
        if (take.samples.size() >= 2)
        {
            const double first = take.samples.front().beat;
            const double end = roll.getPlaybackEndBeat();
            if (last < first - 0.5 && roll.isLoopOn() && first < end)
                take.samples.back().beat = last = end;
        }
        roll.finishPerformTake (last, true);
        take.samples.clear();
        roll.refreshNoteCache();
    }
    if (roll.tool == kToolPerform)
        roll.repaint();

    // settings sliders outside the modals
    saveChangedSliderSettings (roll);

    // a note placed by a press and stretched by its drag gives the Pencil's next length
    auto& placed = roll.pencilPress.newNoteDrag;
    if (placed.active && roll.drag.placement.lengthSet)
        if (const auto* note = roll.sequence->findNote (placed.noteId))
            roll.newNoteLength = std::max (note->len, kShortestNote);
    placed = {};
    return RollReleaseResult::next;
}

RollReleaseResult RollRelease::toolCursor()
{
    if (roll.noteDragging || roll.pointMarks.pointDragActive || roll.noteResizing || roll.press.selectionMove.active
        || roll.boxes.cameraDrag.active)
        roll.restoreToolCursor();
    return RollReleaseResult::next;
}

RollReleaseResult RollRelease::brushStroke()
{
    const auto& active = roll.commandHooks.brushStrokeActive;
    if (active && active())
    {
        if (roll.clock->currentModifiers().isLeftButtonDown())
            return RollReleaseResult::end;
        auto& preview = roll.keysInput.previewNote;
        if (roll.processor != nullptr && preview >= 0)
        {
            roll.sendRollMidi (juce::MidiMessage::noteOff (16, preview, static_cast<juce::uint8> (0)));
            roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, 8192));
            preview = -1;
        }
        if (auto* brush = roll.releaseSeams.brush)
            brush->commitStroke();
        roll.setEditLane (0);
        roll.refreshNoteCache();
        roll.repaint();
    }
    // the camera path's point or handle
    if (roll.boxes.cameraDrag.active)
    {
        roll.boxes.cameraDrag = {};
        roll.repaint();
    }
    return RollReleaseResult::next;
}

RollReleaseResult RollRelease::lanes()
{
    if (roll.releaseLaneMarkers())
        return RollReleaseResult::end;
    auto& e = roll.expr;
    if (e.velocityEditActive)
    {
        e.velocityEditActive = false;
        e.velocityEditNoteId = -1;
        roll.repaint();
        return RollReleaseResult::end;
    }
    auto& lanes = roll.chromePress.lanes;
    const bool controller = e.ccDragPoint.on || e.ccDragSegment.on || e.ccBoxSelect.on || lanes.ccGroup.active
                            || lanes.ccHandle.active;
    const bool expression = e.exprDragPoint.on || e.exprDragSegment.on || e.exprBoxSelect.on || lanes.exprGroup.active
                            || lanes.exprHandle.active;
    if (! controller && ! expression)
        return RollReleaseResult::next;
    resetClickedLaneHandle();
    std::set<int> notes;
    for (const auto& ref : { e.exprDragPoint, e.exprDragSegment })
        if (ref.on && ref.owner >= 0)
            notes.insert (ref.owner);
    for (const auto* drag : { &lanes.exprGroup.owner, &lanes.exprHandle.owner })
        if (*drag >= 0 && expression)
            notes.insert (*drag);
    for (const auto& [noteId, index] : lanes.exprGroupPoints)
        notes.insert (noteId);
    if (e.ccDragSegment.on || e.exprDragSegment.on)
        roll.setEditLane (0);
    e.ccDragPoint = e.ccDragSegment = e.exprDragPoint = e.exprDragSegment = {};
    e.ccBoxSelect.on = e.exprBoxSelect.on = false;
    lanes.ccGroup = {};
    lanes.exprGroup = {};
    lanes.ccHandle = {};
    lanes.exprHandle = {};
    lanes.exprGroupPoints.clear();
    lanes.exprPaint = {};
    for (const int id : notes)
        if (roll.findCachedNote (id) != nullptr)
            roll.reanchorExpressionLfoSegments (id);
    if (controller)
        roll.refreshCCLaneCache();
    roll.refreshNoteCache();
    roll.repaint();
    return RollReleaseResult::end;
}

// ---- ruler and loop --------------------------------------------------------------------------------

void RollRelease::rulerRelease()
{
    auto& rp = roll.chromePress.ruler;
    auto& r = roll.ruler;
    if (! rp.rangeDragActive)
        return;
    rp.rangeDragActive = false;
    if (r.rangeOn && r.rangeStart + 1.0e-6 >= r.rangeEnd && ! rp.keepPreviousRange)
        r.rangeOn = false;
    if (rp.pendingLoopToggle)
    {
        rp.pendingLoopToggle = false;
        r.rangeOn = false;
        roll.loopMarkerGhosted = ! roll.loopMarkerGhosted;
    }
    else if (p.roundedDistance < 4 && p.modifiers.isPopupMenu())
    {
        r.rangeOn = rp.previousRangeOn;
        r.rangeStart = rp.previousRangeStart;
        r.rangeEnd = rp.previousRangeEnd;
        rp.keepPreviousRange = false;
        roll.showLoopMarkerMenu (x, y);
    }
    else if (r.rangeOn && r.rangeStart < r.rangeEnd)
    {
        rp.keepPreviousRange = false;
        r.pastePosition = r.rangeStart;
        roll.selectedNoteIds.clear();
        roll.focusedNoteId = -1;
        for (const auto& note : roll.noteCache)
            if (note.start < r.rangeEnd && note.start + note.len > r.rangeStart)
            {
                roll.selectedNoteIds.insert (note.id);
                if (roll.focusedNoteId < 0)
                    roll.focusedNoteId = note.id;
            }
    }
    roll.repaint();
}

void RollRelease::loopMarkerRelease()
{
    auto& marker = roll.chromePress.ruler.loopMarker;
    const auto pressed = std::exchange (marker, {});
    if (p.roundedDistance < 4)
    {
        if (pressed.pressedFlag)
        {
            roll.setLoopRange (roll.loopWrapStart, roll.getContentEndRoundedToBar());
            roll.repaint();
            return;
        }
        roll.loopMarkerGhosted = ! pressed.loopOffAtPress;
        roll.showHint (roll.loopMarkerGhosted ? "Loop off" : "Loop on", 1500);
    }
    roll.loopEndFlagDragging = false;
    roll.repaint();
}

bool RollRelease::cutLine()
{
    if (! roll.cutDragActive)
        return false;
    roll.cutDragActive = false;
    const auto& line = roll.boxes.cut;
    const float length = std::hypot (line.endX - line.startX, line.endY - line.startY);
    if (length > 5.0f)
        roll.cutNotesAlongLine (line.startX, line.startY, line.endX, line.endY, ctrl ? 2 : (shift ? 1 : 0));
    roll.repaint();
    return true;
}

void saveChangedSliderSettings (PianoRollEditor& roll)
{
    auto& ps = roll.panelSliders;
    auto& settings = AppSettings::getInstance();
    endRecordSimplifyDrag (ps);
    if (ps.gridOpacityChanged)
    {
        settings.setGridOpacity (getTheme().getCurrentSkin().name, roll.uiGridOp);
        ps.gridOpacityChanged = false;
    }
    if (ps.designSlider == static_cast<int> (RollDesignSlider::gridTone))
        settings.setGridTone (getTheme().getCurrentSkin().name, getTheme().gridTone);
    if (ps.designSlider == static_cast<int> (RollDesignSlider::shadingDepth))
        settings.setNoteShadingDepth (settings.noteShadingDepth, false);
    if (ps.settingsSliderChanged)
    {
        settings.saveSettings();
        ps.settingsSliderChanged = false;
    }
}

void selectPointsInBox (PianoRollEditor& roll, juce::Rectangle<float> box)
{
    for (const auto& note : roll.noteCache)
    {
        if (note.ghosted)
            continue;
        const auto place = roll.placeNote (note);
        for (int i = 0; i < static_cast<int> (note.PP.size()); ++i)
        {
            const auto at = roll.pitchPointPosition (note, place, i);
            if (at.x >= box.getX() && at.x <= box.getRight() && at.y >= box.getY() && at.y <= box.getBottom())
                roll.selectedPoints.insert ({ note.id, i });
        }
    }
}

// ---- trace over the scan ---------------------------------------------------------------------------

RollTracedNote mergeTracedNotes (std::vector<RollTracedNote> notes)
{
    if (notes.empty())
        return {};
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
    RollTracedNote merged;
    const auto& first = notes.front();
    merged.start = first.start;
    merged.pitch = first.pitch;
    merged.velocity = first.velocity;
    merged.confidence = first.confidence;
    merged.extra = first.extra;
    double end = first.start;
    for (const auto& n : notes)
        end = std::max (end, n.start + n.length);
    merged.length = std::max (0.01, end - merged.start);
    for (const auto& n : notes)
        for (const auto& [t, v] : n.points)
            merged.points.emplace_back ((n.start + t * n.length - merged.start) / merged.length, n.pitch - merged.pitch + v);
    std::stable_sort (merged.points.begin(), merged.points.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });
    return merged;
}

PitchPointList smoothTracedPoints (const PitchPointList& points, double tolerance)
{
    if (points.size() < 3)
        return points;
    PitchPointList kept { points.front() };
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const auto& a = kept.back();
        const auto& next = points[i + 1];
        const double f = next.t > a.t ? (points[i].t - a.t) / (next.t - a.t) : 0.0;
        const double line = a.p + (next.p - a.p) * f;
        if (std::abs (points[i].p - line) > tolerance)
            kept.push_back (points[i]);
    }
    kept.push_back (points.back());
    return kept;
}

void RollRelease::traceCommit()
{
    auto& trace = *roll.releaseSeams.trace;
    const auto& rs = roll.releaseState;
    const void* atStart = trace.snapshotAtStart();
    if (atStart == nullptr || trace.currentSnapshot() != atStart)
        roll.showHeaderTip ("Scan changed", "Trace again over the new scan");
    else if (auto preview = trace.previewNotes(); ! preview.empty())
    {
        const auto merged = mergeTracedNotes (std::move (preview));
        NoteData note = trace.toNoteData (merged);
        if (rs.traceSmoothing > 0.001f && note.PP.size() >= 3)
            note.PP = smoothTracedPoints (note.PP, 2.0 * rs.traceSmoothing);
        if (const double q = rs.traceQuantize; q > 0.001)
        {
            const double s = note.start, e = note.start + note.len;
            const auto& groove = roll.grooveSettings;
            const auto snap = [this, &groove] (double b)
            {
                if (! roll.timeSnapping)
                    return b;
                if (! groove.isActive())
                    return roll.snapBeatToGrid (b);
                return GrooveSettings::toGrooved (roll.snapBeatToGrid (GrooveSettings::toStraight (b, groove)), groove);
            };
            const double s2 = snap (s);
            double e2 = snap (e);
            if (e2 <= s2)
                e2 = s2 + snap (0.25);
            const double newStart = s + (s2 - s) * q;
            double newLength = e + q * (e2 - e) - newStart;
            if (newLength < 0.01)
                newLength = 0.25;
            note.start = newStart;
            note.len = newLength;
        }
        roll.sequence->pushUndo();
        roll.selectedNoteIds.clear();
        const int id = roll.sequence->addNoteCopy (note);
        roll.selectedNoteIds.insert (id);
        roll.focusedNoteId = *roll.selectedNoteIds.begin();
        roll.refreshNoteCache();
    }
    trace.endTrace();
    roll.setMouseCursor (roll.tool == kToolBrush ? roll.getToolCursor (kToolBrush) : juce::MouseCursor::NormalCursor);
    roll.repaint();
}

} // namespace tq
