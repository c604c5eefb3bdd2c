// The LFO dialog's callbacks: on a pitch stretch (the generator) every preview is spliced into
// the note's curve, Bake turns the LFO into pitch points (on the other selected notes too),
// Delete removes the edited region and Cancel puts the curve back; on an expression curve or a
// controller lane the preview replaces the stretch's points and Apply writes an LFO region.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"

#include <algorithm>

namespace tq
{
namespace
{

// A generated point (semitones, time over the stretch) as a 0..1 curve point; on a lane the
// time goes to beats t0..t1.
CCPoint toCurvePoint (CCPoint g, bool lane, double t0, double t1)
{
    // Semitones map back as (s + 6) / 12, so 0 gives 0.5 and 3 gives 0.75. A swing beyond 6
    // semitones either way is cut to the 0..1 range.
    g.v = std::clamp (lfoSpaceToUnit (g.v), 0.0, 1.0);
    // Handles are offsets from their point, so they take the factor of 12 without the shift by 6.
    g.hiy /= 12.0;
    g.hoy /= 12.0;
    if (lane)
    {
        // On a stretch from beat 4 to beat 8, a time of 0.25 becomes beat 5 and a handle of -0.1
        // becomes -0.4 beats.
        const double span = t1 - t0;
        g.t = t0 + span * g.t;
        g.hix *= span;
        g.hox *= span;
    }
    return g;
}

// The span, anchors and settings an expression or lane region shares with the generator's.
template <typename Region>
void fillCurveRegion (Region& region, const RollCurveLfoEdit& edit, const NoteLfo& shape)
{
    // The span and end values come from the edit, not from the shape, whose p0 and p1 are in
    // semitones and whose span on a lane is 0..1. The shape, depth and speed point lists have
    // other names in each region type, so the caller copies those.
    region.t0 = edit.t0;
    region.t1 = edit.t1;
    region.v0 = edit.v0;
    region.v1 = edit.v1;
    region.ai0 = edit.firstPoint;
    region.ai1 = edit.lastPoint;
    region.cy = shape.cy;
    region.dp = shape.dp;
    region.tied = shape.tied;
    region.perp = shape.perp;
}

} // namespace

// ---- closing and the generator's state

void PianoRollEditor::closeLfoDialog()
{
    // Cleared first, so that code running from here on sees no generator; previews and the drags
    // test this pointer before they use it.
    lfoGen.generator = nullptr;
    if (auto* closing = editDialogs.lfoDialog.get())
    {
        closing->stopTimer();  // its pending preview would land on the next edit
        closing->onPreview = nullptr;
    }
    closeOwnedDialog (*this, editDialogs.retiredDialogs, editDialogs.lfoDialog);
}

// Clears what belongs to one generator session. Callers must copy or use the note id, region
// index, saved curve and rendered points before calling this. The last stored LFO (lastLfo) is
// left alone and so outlives the session.
void PianoRollEditor::resetLfoGeneratorState()
{
    auto& view = pointMarks.lfoGenerator;
    view.open = false;
    view.noteId = -1;
    lfoGen.regionIndex = -1;
    lfoGen.lastPreview.clear();
    lfoGen.lastDepth = 0.0;
    lfoGen.segmentRanges.clear();
    lfoGen.savedRendered.clear();
    lfoGen.otherSelectedIds.clear();
    lfoGen.givenEnds = {};
}

// The callbacks capture this editor, and each one works on the state in lfoGen and
// pointMarks.lfoGenerator at the time it fires.
void PianoRollEditor::installLfoGeneratorCallbacks()
{
    auto* generator = lfoGen.generator;
    if (generator == nullptr)
        return;
    generator->onPreview = [this] (CCPointList points) { previewLfoGenerator (points); };
    generator->onApply = [this] { applyLfoGenerator(); };
    generator->onBake = [this] { bakeLfoGenerator(); };
    generator->onDeleteLfo = [this] { deleteLfoGenerator(); };
    generator->onCancel = [this] { cancelLfoGenerator(); };
}

// Builds the note's curve anew from the saved points on each call: the points before the stretch,
// the generated ones, then the points after it. Successive previews therefore never pile up on
// each other. With five saved points and a stretch from 1 to 3, points 0 and 4 pass through
// unchanged.
void PianoRollEditor::previewLfoGenerator (const CCPointList& generated)
{
    const ToolPreviewStep step (*this);
    auto& view = pointMarks.lfoGenerator;
    if (view.noteId < 0)
        return;
    refreshNoteCache();
    syncLfoGeneratorWithNote (false);
    const auto& saved = view.points;
    const int first = view.startIndex, last = view.endIndex;
    // The stretch needs two different points that both exist in the saved list; otherwise the note
    // is left as it is.
    if (first < 0 || first >= last || last >= static_cast<int> (saved.size()))
        return;
    const double a = saved[static_cast<size_t> (first)].t, b = saved[static_cast<size_t> (last)].t;
    // Without a generator the stretch counts as tied, which keeps the saved end points in place.
    const bool tied = lfoGen.generator == nullptr || lfoGen.generator->isTied();

    PitchPointList out (saved.begin(), saved.begin() + first);
    if (tied)
    {
        // A tied start keeps its saved time and value and takes only the handle that leads into
        // the generated curve. It becomes broken so that its two handles can differ.
        auto start = saved[static_cast<size_t> (first)];
        if (! generated.empty())
        {
            start.hox = generated.front().hox;
            start.hoy = generated.front().hoy;
            if (! start.broken)
                start.hix = start.hiy = 0.0;
            start.broken = true;
        }
        out.push_back (start);
        // Generated points within 0.001 of either end are dropped, because the saved end points
        // already stand there. For a stretch from 0.25 to 0.75, only times between 0.251 and 0.749
        // pass.
        for (const auto& g : rampShapeFromCanvas (generated))
            if (g.t > a + 0.001 && g.t < b - 0.001)
                out.push_back (g);
        auto end = saved[static_cast<size_t> (last)];
        if (! generated.empty())
        {
            const auto& tail = generated.back();
            // The last generated point lends its in-handle only if it reaches the end of the
            // stretch; an earlier one is an inner point with a handle of its own.
            if (tail.t >= b - 0.001)
            {
                end.hix = tail.hix;
                end.hiy = tail.hiy;
                if (! end.broken)
                    end.hox = end.hoy = 0.0;
                end.broken = true;
            }
            // An end with a non-zero org follows the generated curve instead of holding its saved
            // value. Only the copy changes, so the next preview meets the same org again; the
            // value is kept in endValue.
            if (end.org != 0)
            {
                end.org = 0;
                end.p = evaluatePitchCurve (generated, b);
                lfoGen.endValue = end.p;
            }
        }
        out.push_back (end);
    }
    else
    {
        // Untied, the generated points replace both end points as well as everything between them.
        const auto points = rampShapeFromCanvas (generated);
        out.insert (out.end(), points.begin(), points.end());
    }
    out.insert (out.end(), saved.begin() + last + 1, saved.end());
    sequence->setNotePitchPoints (view.noteId, out);
    // Keeps the points as generated, before the splice with the saved curve.
    lfoGen.lastPreview = generated;
    lfoGen.lastDepth = lfoGen.generator != nullptr ? lfoGen.generator->getSettings().dp : 0.0;
    refreshNoteCache();
    repaint();
}

// Leaves the note with at least two pitch points, the minimum for a stretch that
// applyLfoTemplateToNote can use. Notes that already have two are not touched.
void PianoRollEditor::givePitchPointAtStart (int noteId)
{
    const auto* note = findCachedNote (noteId);
    if (note == nullptr || note->PP.size() >= 2)
        return;
    // A plain note, or one whose only point is its start, gets both ends: one point is no stretch.
    if (note->PP.empty() || note->PP.front().t <= 1.0e-9)
    {
        sequence->ensurePitchCurveEnds (noteId);
        return;
    }
    // The only point lies inside the note, so it stays and a start point with the curve's value at
    // time 0 goes in front of it.
    auto points = note->PP;
    PitchPoint start;
    start.p = evaluatePitchCurve (points, 0.0);
    points.insert (points.begin(), start);
    sequence->setNotePitchPoints (noteId, points);
}

// Lays the record on each chosen stretch of the note and returns how many regions were added. The
// selected segment runs come first, then the span of the selected points, then the whole curve.
// The note needs fresh cache data, since its points and regions are read here.
unsigned int PianoRollEditor::applyLfoTemplateToNote (const NoteData& note, const NoteLfo& record)
{
    const int count = static_cast<int> (note.PP.size());
    if (count < 2)
        return 0;
    auto stretches = getSelectedSegmentRuns (note.id);
    if (stretches.empty())
    {
        std::vector<int> picked;
        for (const auto& [id, index] : selectedPoints)
            if (id == note.id)
                picked.push_back (index);
        // Only the lowest and highest index count: selected points 4, 1 and 2 give the single
        // stretch 1..4.
        std::sort (picked.begin(), picked.end());
        if (picked.size() >= 2)
            stretches.push_back ({ picked.front(), picked.back() });
        else
            stretches.push_back ({ 0, count - 1 });
    }
    // The points and the base curve are fixed before the first write, so every stretch is rendered
    // over the same curve.
    const auto points = note.PP;
    const auto base = pitchCurveBase (points);
    NoteData current = note;
    unsigned int added = 0;
    for (const auto& [i, j] : stretches)
    {
        if (i < 0 || j < 0 || i >= count || j >= count)
            continue;
        auto region = lfoOnPoints (record, points, i, j);
        // The test runs against the local copy, which also receives each region added below, so
        // two overlapping stretches cannot both get one.
        if (hasLfoRegionOver (current, region.t0, region.t1))
            continue;
        region.GP = expandLfoSegmentToPoints (region, base);
        sequence->setNoteLfo (note.id, region);
        current.LFO.push_back (region);
        ++added;
    }
    return added;
}

// Order matters here: collect the session's data, close the dialog, restore the curve, push the
// undo step, and only then write and bake the new region. Pushing earlier would store the preview
// in the undo step.
void PianoRollEditor::bakeLfoGenerator()
{
    auto& view = pointMarks.lfoGenerator;
    // Taken while the generator is still open, as the record comes from its settings; the copies
    // below are needed because the reset clears their sources.
    const NoteLfo record = takeLfoGeneratorRecord (*this);
    const int n = view.noteId, r = lfoGen.regionIndex;
    const auto saved = view.points;
    const auto rendered = lfoGen.savedRendered;
    const auto others = std::move (lfoGen.otherSelectedIds);
    const auto ends = lfoGen.givenEnds;
    closeLfoDialog();
    resetLfoGeneratorState();

    if (n >= 0)
    {
        restoreGeneratorCurve (*sequence, n, saved, r, rendered);
        // The undo step holds the note as it was before the curve was given its ends.
        const bool endsTakenBack = takeBackGivenCurveEnds (*sequence, ends, n, saved);
        sequence->pushUndo();
        // The record's anchors are indices into the saved points, so the given ends must be back
        // before the region is added.
        if (endsTakenBack)
            sequence->setNotePitchPoints (n, saved);
        if (r >= 0)
            sequence->removeNoteLfo (n, r);
        sequence->setNoteLfo (n, record);
        refreshNoteCache();
        // The region just added is addressed as the last in the list, which needs the refreshed
        // cache.
        if (const auto* note = findCachedNote (n); note != nullptr && ! note->LFO.empty())
            sequence->bakeNoteLfo (n, static_cast<int> (note->LFO.size()) - 1);
        sequence->copyShapeToGroup (n);
        for (int v : others)
        {
            // Each step of this loop can change the sequence, so the cache is refreshed and the
            // note looked up again instead of reusing an older pointer.
            refreshNoteCache();
            if (findCachedNote (v) == nullptr)
            {
                sequence->copyShapeToGroup (v);
                continue;
            }
            givePitchPointAtStart (v);
            refreshNoteCache();
            const auto* note = findCachedNote (v);
            if (note == nullptr)
                continue;
            const int before = static_cast<int> (note->LFO.size());
            applyLfoTemplateToNote (*note, record);
            refreshNoteCache();
            // Only the regions added just now are baked, from the last down, so removing one
            // cannot shift an index still to come. With one region before and three after, 2 is
            // baked and then 1.
            if (const auto* after = findCachedNote (v))
                for (int k = static_cast<int> (after->LFO.size()) - 1; k >= before; --k)
                    sequence->bakeNoteLfo (v, k);
            sequence->copyShapeToGroup (v);
        }
        lfoGen.lastLfo = record;
        lfoGen.hasLastLfo = true;
    }
    endLfoGenerator (*this);
}

// Restores the curve while the session state is still valid, then pushes the undo step with the
// edited region still on the note, then removes that region. With no region being edited, only the
// preview and the given ends are taken back.
void PianoRollEditor::deleteLfoGenerator()
{
    const auto& view = pointMarks.lfoGenerator;
    const int n = view.noteId, r = lfoGen.regionIndex;
    if (n >= 0)
    {
        restoreGeneratorCurve (*sequence, n, view.points, r, lfoGen.savedRendered);
        const bool endsTakenBack = takeBackGivenCurveEnds (*sequence, lfoGen.givenEnds, n, view.points);
        sequence->pushUndo();
        if (endsTakenBack)
            sequence->setNotePitchPoints (n, view.points);
        if (r >= 0)
            sequence->removeNoteLfo (n, r);
    }
    closeLfoDialog();
    resetLfoGeneratorState();
    refreshNoteCache();
    repaint();
}

// Puts the note back without an undo step. The note id is copied first because the reset sets the
// stored one to -1, and the segments are re-anchored after it.
void PianoRollEditor::cancelLfoGenerator()
{
    const auto& view = pointMarks.lfoGenerator;
    const int n = view.noteId, r = lfoGen.regionIndex;
    if (n >= 0)
    {
        restoreGeneratorCurve (*sequence, n, view.points, r, lfoGen.savedRendered);
        // The note as it was before the opener gave its curve the ends.
        takeBackGivenCurveEnds (*sequence, lfoGen.givenEnds, n, view.points);
    }
    closeLfoDialog();
    resetLfoGeneratorState();
    if (n >= 0)
        reanchorLfoSegments (n);
    refreshNoteCache();
    repaint();
}

// ---- expression curves and controller lanes

void PianoRollEditor::installCurveLfoCallbacks()
{
    auto* generator = lfoGen.generator;
    if (generator == nullptr)
        return;
    generator->onPreview = [this] (CCPointList points) { previewCurveLfo (points); };
    generator->onApply = [this] { applyCurveLfo(); };
    generator->onCancel = [this] { cancelCurveLfo(); };
}

// Writes a full point list to the target of the current edit. A lane is looked up by id on every
// call, and nothing happens when it no longer exists. Curve 1 is pressure, 2 is slide and any
// other value is pan.
void PianoRollEditor::writeCurveLfoPoints (const CCPointList& points)
{
    const auto& e = lfoGen.curveEdit;
    if (e.isLane)
    {
        if (auto* lane = sequence->getCCLaneForEdit (e.laneId))
        {
            lane->points = points;
            refreshCCLaneCache();
        }
        return;
    }
    if (e.curve == 1)
        sequence->setNotePressurePoints (e.noteId, points);
    else if (e.curve == 2)
        sequence->setNoteSlidePoints (e.noteId, points);
    else
        sequence->setNotePanPoints (e.noteId, points);
    refreshNoteCache();
}

// Like the pitch preview, this starts from the saved points each time. The active flag makes a
// preview that arrives after Apply or Cancel do nothing.
void PianoRollEditor::previewCurveLfo (const CCPointList& generated)
{
    const ToolPreviewStep step (*this);
    auto& e = lfoGen.curveEdit;
    const auto& saved = e.savedPoints;
    if (! e.active || ! (0 <= e.firstPoint && e.firstPoint < e.lastPoint && e.lastPoint < static_cast<int> (saved.size())))
        return;
    CCPointList out (saved.begin(), saved.begin() + e.firstPoint);
    // Fewer than two generated points make no curve, so the stretch falls back to its two saved
    // end points.
    if (generated.size() < 2)
    {
        out.push_back (saved[static_cast<size_t> (e.firstPoint)]);
        out.push_back (saved[static_cast<size_t> (e.lastPoint)]);
    }
    else
    {
        for (const auto& g : generated)
            out.push_back (toCurvePoint (g, e.isLane, e.t0, e.t1));
    }
    out.insert (out.end(), saved.begin() + e.lastPoint + 1, saved.end());
    // Matches what was just written for the stretch: 2 for the fallback, otherwise the number of
    // generated points.
    e.previewPointCount = std::max (2, static_cast<int> (generated.size()));
    writeCurveLfoPoints (out);
    repaint();
}

void PianoRollEditor::applyCurveLfo()
{
    auto& e = lfoGen.curveEdit;
    e.active = false;
    // A copy, so the values used below do not depend on the shared edit state while the dialog
    // closes.
    const auto edit = e;
    if (edit.isLane && sequence->getCCLaneForEdit (edit.laneId) == nullptr)
        return;  // the lane went away: the dialog stays open
    // The preview is replaced by the saved curve before the undo step is pushed, so undo returns
    // to the curve without the LFO.
    writeCurveLfoPoints (edit.savedPoints);
    sequence->pushUndo();

    NoteLfo shape;
    if (lfoGen.generator != nullptr)
        shape = lfoGen.generator->getSettings();
    // The base curve of a lane runs over 0..1 of the stretch, while that of an expression curve
    // runs over the note, so the shape's span has to follow the same scale.
    shape.t0 = edit.isLane ? 0.0 : edit.t0;
    shape.t1 = edit.isLane ? 1.0 : edit.t1;
    shape.p0 = unitToLfoSpace (edit.v0);
    shape.p1 = unitToLfoSpace (edit.v1);
    const auto base = edit.isLane ? laneCurveBase (edit.savedPoints, edit.t0, edit.t1) : expressionCurveBase (edit.savedPoints);
    CCPointList rendered;
    for (const auto& g : expandLfoSegmentToPoints (shape, base))
        rendered.push_back (toCurvePoint (g, edit.isLane, edit.t0, edit.t1));

    if (edit.isLane)
    {
        CCLaneLfo region;
        fillCurveRegion (region, edit, shape);
        region.CSP = shape.SP;
        region.CDP = shape.DP;
        region.CEP = shape.EP;
        region.CGP = rendered;
        // The region is stored with its rendered points; the lane's own points stay the saved
        // ones.
        if (auto* lane = sequence->getCCLaneForEdit (edit.laneId))
            lane->lfos.push_back (region);
        refreshCCLaneCache();
        closeLfoDialog();
        expr.ccPointSelection = {};
        repaint();
        return;
    }
    ExprLfo region;
    // The region numbers its curves from 0: curve 1 becomes type 0, curve 2 type 1 and the rest
    // type 2.
    region.type = edit.curve == 1 ? 0 : edit.curve == 2 ? 1 : 2;
    fillCurveRegion (region, edit, shape);
    region.ESP = shape.SP;
    region.EDP = shape.DP;
    region.EEP = shape.EP;
    region.EAP = rendered;
    sequence->setNoteExprLfo (edit.noteId, region);
    sequence->copyShapeToGroup (edit.noteId);
    closeLfoDialog();
    expr.exprPointSelection = {};
    refreshNoteCache();
    repaint();
}

// Restores the saved points and pushes no undo step. The edit is made inactive first, so no later
// preview can overwrite them.
void PianoRollEditor::cancelCurveLfo()
{
    auto& e = lfoGen.curveEdit;
    e.active = false;
    writeCurveLfoPoints (e.savedPoints);  // a lane that went away is left alone
    closeLfoDialog();
    refreshNoteCache();
    repaint();
}

} // namespace tq
