// The LFO region menu: Edit, Bake and Delete on a region of a pitch curve, an expression curve
// or a controller lane. The result runs on what the menu captured; a command that changes
// nothing takes no undo step.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

#include <utility>

namespace tq
{

namespace
{

// Builds the region menu and carries out its commands. The chosen item goes through
// handleLfoRegionMenuResult to one runner per kind of curve, which looks the owner up again and
// does nothing if the region index no longer fits. Bake and Delete push undo before they change
// anything. Edit on an expression or lane region removes the region, opens the generator and has
// attachToGenerator put it back on cancel. Edit on a pitch region leaves it in the note and
// records its index in lfoGen.regionIndex.
constexpr double kEditTolerance = 0.001;
constexpr double kBakeMargin = 0.0001;

template <typename List>
bool validIndex (const List& list, int index)
{
    return index >= 0 && index < static_cast<int> (list.size());
}

// The stretch an Edit opens on: the anchors when both index the points, else the last points
// at or before each bound (0, and the last point, when none).
template <typename Points>
std::pair<int, int> editStretch (const Points& points, double t0, double t1, int anchor0, int anchor1)
{
    // Both anchors must be valid; a single good one is not used.
    if (validIndex (points, anchor0) && validIndex (points, anchor1))
        return { anchor0, anchor1 };
    // With points at 0, 0.25, 0.5 and 0.75 and bounds 0.3 to 0.6, the result is 1 and 2. An empty
    // list gives 0 and -1.
    int first = 0, last = static_cast<int> (points.size()) - 1;
    // There is no break, so the last match wins; this relies on the points being in time order.
    for (int i = 0; i < static_cast<int> (points.size()); ++i)
        if (points[static_cast<size_t> (i)].t <= t0 + kEditTolerance)
            first = i;
    for (int i = static_cast<int> (points.size()) - 1; i >= 0; --i)
        if (points[static_cast<size_t> (i)].t <= t1 + kEditTolerance)
        {
            last = i;
            break;
        }
    return { first, last };
}

// The curve's points outside [t0, t1] (with a small margin) around the rendered ones.
CCPointList bakedPoints (const CCPointList& points, const CCPointList& rendered, double t0, double t1)
{
    // With points at 0, 0.25, 0.5, 0.75 and 1 and a region from 0.25 to 0.75, only 0 and 1 are
    // kept. Points on the bounds are dropped, so they do not double the rendered ends.
    CCPointList out;
    for (const auto& p : points)
        if (p.t < t0 - kBakeMargin)
            out.push_back (p);
    out.insert (out.end(), rendered.begin(), rendered.end());
    for (const auto& p : points)
        if (p.t > t1 + kBakeMargin)
            out.push_back (p);
    return out;
}

// A region's settings as the generator loads them: values in semitones, shape lists copied.
template <typename Region>
NoteLfo generatorSettings (const Region& r, double t0, double t1, const CCPointList& sp, const CCPointList& dp,
                           const CCPointList& ep)
{
    // Expression and lane regions share v0 and v1 but name their shape lists differently, so the
    // lists come in as arguments.
    auto s = lfoRecordFor (r, t0, t1, unitToLfoSpace (r.v0), unitToLfoSpace (r.v1));
    s.SP = sp;
    s.DP = dp;
    s.EP = ep;
    return s;
}

// After an opener ran: the window gets the region's settings and a cancel that first runs the
// window's own cancel and then `restore` (only while the roll exists). Without a window the
// region is restored at once, so that nothing is lost.
void attachToGenerator (PianoRollEditor& roll, const NoteLfo& settings, std::function<void (PianoRollEditor&)> restore)
{
    auto* generator = roll.lfoGen.generator;
    if (generator == nullptr)
    {
        restore (roll);
        return;
    }
    generator->loadSettings (settings);
    // The old onCancel is captured before the assignment replaces it, so the window's own cancel
    // still runs. The safe pointer turns null once the roll is deleted, and restore is then
    // skipped.
    generator->onCancel = [safe = juce::Component::SafePointer<PianoRollEditor> (&roll), previous = generator->onCancel,
                           restore = std::move (restore)]
    {
        if (previous)
            previous();
        if (auto* r = safe.getComponent())
            restore (*r);
    };
}

void runPitch (PianoRollEditor& roll, int noteId, int r, int itemId)
{
    roll.refreshNoteCache();
    const NoteData* note = roll.findCachedNote (noteId);
    if (note == nullptr || ! validIndex (note->LFO, r))
        return;
    auto& seq = *roll.getSequence();
    if (itemId == lfoRegionEdit)
    {
        if (! roll.commandHooks.openLfoGenerator)
            return;
        // A copy, because the opener runs before the settings are loaded and may change the cache
        // behind note.
        const NoteLfo region = note->LFO[static_cast<size_t> (r)];
        const auto& pp = note->PP;
        // Unlike editStretch, the stretch begins at the first point at or after t0. With points at
        // 0, 0.25, 0.5 and 0.75 and bounds 0.2 to 0.6 it runs from 1 to 2, where editStretch would
        // begin at 0.
        int first = 0, last = static_cast<int> (pp.size()) - 1;
        for (int i = 0; i < static_cast<int> (pp.size()); ++i)
            if (pp[static_cast<size_t> (i)].t >= region.t0 - kEditTolerance)
            {
                first = i;
                break;
            }
        for (int i = static_cast<int> (pp.size()) - 1; i >= 0; --i)
            if (pp[static_cast<size_t> (i)].t <= region.t1 + kEditTolerance)
            {
                last = i;
                break;
            }
        roll.lfoGen.segmentRanges.clear();
        roll.commandHooks.openLfoGenerator (noteId, first, last);
        // Set after the opener has run; reanchorLfoSegments reads it to leave this region alone
        // while the generator is open on the note.
        roll.lfoGen.regionIndex = r;
        if (roll.lfoGen.generator != nullptr)
            roll.lfoGen.generator->loadSettings (region);
        return;
    }
    seq.pushUndo();
    // Edit has returned by now and the caller lets no id outside the menu's range through, so the
    // other branch is Delete.
    if (itemId == lfoRegionBake)
        seq.bakeNoteLfo (noteId, r);
    else
        seq.removeNoteLfo (noteId, r);
    roll.refreshNoteCache();
    roll.repaint();
}

// Type 0 is pressure and 1 is slide; every other value goes to pan.
void writeExpressionPoints (NoteSequence& seq, int noteId, int type, const CCPointList& points)
{
    if (type == 0)
        seq.setNotePressurePoints (noteId, points);
    else if (type == 1)
        seq.setNoteSlidePoints (noteId, points);
    else
        seq.setNotePanPoints (noteId, points);
}

void runExpression (PianoRollEditor& roll, int noteId, int r, int itemId)
{
    roll.refreshNoteCache();
    const NoteData* note = roll.findCachedNote (noteId);
    if (note == nullptr || ! validIndex (note->ExprLFO, r))
        return;
    auto& seq = *roll.getSequence();
    // Region and curve are copied because removing the region and refreshing the cache can
    // invalidate note, while both are still needed afterwards.
    const ExprLfo region = note->ExprLFO[static_cast<size_t> (r)];
    const CCPointList curve = note->expressionList (region.type);
    if (itemId == lfoRegionEdit)
    {
        const auto& open = roll.commandHooks.openLfoDialogForExpressionSegment;
        if (! open || curve.empty())
            return;
        // Worked out before the region is removed, from the copies taken above.
        const auto [first, last] = editStretch (curve, region.t0, region.t1, region.ai0, region.ai1);
        seq.removeNoteExprLfo (noteId, r);
        roll.refreshNoteCache();
        // The hook takes the type shifted up by one, so pressure goes in as 1 and slide as 2.
        open (noteId, region.type + 1, first, last);
        attachToGenerator (roll, generatorSettings (region, region.t0, region.t1, region.ESP, region.EDP, region.EEP),
                           [noteId, region] (PianoRollEditor& target)
                           {
                               target.getSequence()->setNoteExprLfo (noteId, region);
                               target.refreshNoteCache();
                               target.repaint();
                           });
        return;
    }
    seq.pushUndo();
    // A region without rendered points leaves the curve as it is.
    if (itemId == lfoRegionBake && ! region.EAP.empty())
        writeExpressionPoints (seq, noteId, region.type, bakedPoints (curve, region.EAP, region.t0, region.t1));
    seq.removeNoteExprLfo (noteId, r);
    roll.refreshNoteCache();
    roll.repaint();
}

void runLane (PianoRollEditor& roll, int laneId, int r, int itemId)
{
    auto& seq = *roll.getSequence();
    const auto* found = seq.getCCLaneForEdit (laneId);
    if (found == nullptr || ! validIndex (found->lfos, r))
        return;
    const CCLaneLfo region = found->lfos[static_cast<size_t> (r)];
    // Finds the lane afresh on each call, but trusts r, which was checked above; nothing may
    // change the lane's regions in between.
    const auto removeRegion = [&seq, laneId, r] (bool bake)
    {
        auto* lane = seq.getCCLaneForEdit (laneId);
        const auto& gone = lane->lfos[static_cast<size_t> (r)];
        if (bake && ! gone.CGP.empty())
            lane->points = bakedPoints (lane->points, gone.CGP, gone.t0, gone.t1);
        // The erase comes last because gone refers to the very element it removes.
        lane->lfos.erase (lane->lfos.begin() + r);
    };
    if (itemId == lfoRegionEdit)
    {
        const auto& open = roll.commandHooks.openLfoDialogForLaneSegment;
        if (! open)
            return;
        const auto [first, last] = editStretch (found->points, region.t0, region.t1, region.ai0, region.ai1);
        removeRegion (false);
        roll.refreshCCLaneCache();
        open (laneId, first, last);
        // Lane settings are loaded over 0..1 instead of the region's bounds, the same span
        // rebuildLaneLfoCurves renders with.
        attachToGenerator (roll, generatorSettings (region, 0.0, 1.0, region.CSP, region.CDP, region.CEP),
                           [laneId, region] (PianoRollEditor& target)
                           {
                               // The lane may have been deleted while the generator was open. The
                               // region comes back at the end of the list, not at its old index.
                               if (auto* lane = target.getSequence()->getCCLaneForEdit (laneId))
                                   lane->lfos.push_back (region);
                               target.refreshCCLaneCache();
                               target.repaint();
                           });
        return;
    }
    seq.pushUndo();
    removeRegion (itemId == lfoRegionBake);
    roll.refreshCCLaneCache();
    roll.repaint();
}

} // namespace

RollMenuItems getLfoRegionMenuItems (const PianoRollEditor& roll, LfoRegionCurve curve)
{
    const auto& hooks = roll.commandHooks;
    // Edit is offered only if the opener for this kind of curve is set; the runners test the same
    // hook again before they use it.
    const bool canEdit = curve == LfoRegionCurve::pitch        ? static_cast<bool> (hooks.openLfoGenerator)
                         : curve == LfoRegionCurve::expression ? static_cast<bool> (hooks.openLfoDialogForExpressionSegment)
                                                               : static_cast<bool> (hooks.openLfoDialogForLaneSegment);
    const auto item = [] (int id, const char* text, bool enabled)
    {
        RollMenuItem i;
        i.id = id;
        i.text = text;
        i.enabled = enabled;
        return i;
    };
    return { item (lfoRegionEdit, curve == LfoRegionCurve::lane ? "Edit LFO..." : "Edit LFO", canEdit),
             item (lfoRegionBake, "Bake LFO to Points", true), RollMenuItem::separator(),
             item (lfoRegionDelete, "Delete LFO", true) };
}

void showLfoRegionMenu (const LfoRegionMenuContext& context, juce::Point<float> at)
{
    auto* roll = context.roll.getComponent();
    if (roll == nullptr)
        return;
    // The context is captured by value, so the result acts on the region the menu was opened for.
    // The roll passed to the callback is ignored in favour of the context's own pointer.
    showRollPopupMenu (*roll, getLfoRegionMenuItems (*roll, context.curve), at,
                       [context] (PianoRollEditor&, int result) { handleLfoRegionMenuResult (context, result); });
}

void handleLfoRegionMenuResult (const LfoRegionMenuContext& context, int itemId)
{
    auto* roll = context.roll.getComponent();
    // The roll can go away while the menu is open, so it is checked again. The range test relies
    // on lfoRegionEdit being the lowest id and lfoRegionDelete the highest.
    if (roll == nullptr || itemId < lfoRegionEdit || itemId > lfoRegionDelete)
        return;
    switch (context.curve)
    {
        case LfoRegionCurve::pitch: runPitch (*roll, context.ownerId, context.regionIndex, itemId); break;
        case LfoRegionCurve::expression: runExpression (*roll, context.ownerId, context.regionIndex, itemId); break;
        case LfoRegionCurve::lane: runLane (*roll, context.ownerId, context.regionIndex, itemId); break;
    }
}

} // namespace tq
