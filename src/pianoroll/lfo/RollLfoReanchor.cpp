// LFO regions follow the points they span and are rendered again after every edit.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <mutex>

namespace tq
{

namespace
{

// Rendered points back from semitones to 0..1 values, times laid over [start, start + length].
CCPointList renderedToUnit (CCPointList points, double start, double length)
{
    for (auto& p : points)
    {
        // Times come in as 0..1 positions: with start 8 and length 4, a point at 0.25 lands on 9.
        p.t = start + length * p.t;
        p.v = std::clamp (lfoSpaceToUnit (p.v), 0.0, 1.0);
        // Handles are offsets from their point, so they take the length but not the start.
        p.hix *= length;
        p.hox *= length;
        // Vertical handles are differences too, so they are only scaled: 6 semitones become 0.5.
        // Unlike the value, they are not clamped.
        p.hiy /= 12.0;
        p.hoy /= 12.0;
    }
    return points;
}

} // namespace

void rebuildLaneLfoCurves (CCAutomationLane& lane)
{
    for (auto& region : lane.lfos)
    {
        // Regions never rendered or no longer than 0.001 keep the points they have; the negated
        // test skips a NaN length as well.
        const double d = region.t1 - region.t0;
        if (region.CGP.empty() || ! (d > 0.001))
            continue;
        // The record spans 0..1 whatever the region's place in the lane; renderedToUnit then lays
        // the result over the real bounds.
        auto record = lfoRecordFor (region, 0.0, 1.0, unitToLfoSpace (region.v0), unitToLfoSpace (region.v1));
        record.SP = region.CSP;
        record.DP = region.CDP;
        record.EP = region.CEP;
        region.CGP = renderedToUnit (expandLfoSegmentToPoints (record, laneCurveBase (lane.points, region.t0, region.t1)),
                                     region.t0, d);
    }
}

void PianoRollEditor::reanchorLfoSegments (int noteId)
{
    refreshNoteCache();
    syncLfoGeneratorWithNote (true);
    // The region open in the generator is left alone in the loop below. When the generator is
    // closed or on another note, -1 matches no index.
    const int underEdit = lfoGen.generator != nullptr && pointMarks.lfoGenerator.noteId == noteId ? lfoGen.regionIndex : -1;

    const NoteData* found = sequence->findNote (noteId);
    if (found == nullptr || found->LFO.empty())
        return;
    // A copy, so the loop keeps reading the same points and regions while it writes to the
    // sequence.
    const NoteData note = *found;
    const PitchPointList& points = note.PP;

    for (int i = 0; i < static_cast<int> (note.LFO.size()); ++i)
    {
        if (i == underEdit)
            continue;
        NoteLfo region = note.LFO[static_cast<size_t> (i)];
        const auto [s, e] = reanchoredLfoBounds (points, region.t0, region.t1, region.ai0, region.ai1);
        region.t0 = s;
        region.t1 = e;
        // The end values are read off the curve at the new bounds before rendering, so that the
        // expansion sees the current ones.
        region.p0 = evaluatePitchCurve (points, s);
        region.p1 = evaluatePitchCurve (points, e);
        auto rendered = expandLfoSegmentToPoints (region, pitchCurveBase (points));

        NoteData* target = sequence->findNote (noteId);
        std::lock_guard<std::mutex> lock (sequence->getMutex());
        // The note is found again for each region, and the index is checked against the list as it
        // is now, not against the copy.
        if (target == nullptr || i >= static_cast<int> (target->LFO.size()))
            continue;
        // Only bounds, end values and rendered points are written back; the region's other
        // settings stay as stored.
        auto& stored = target->LFO[static_cast<size_t> (i)];
        stored.t0 = s;
        stored.t1 = e;
        stored.p0 = region.p0;
        stored.p1 = region.p1;
        stored.GP = std::move (rendered);
        sequence->commitEdit();
    }
    refreshNoteCache();
}

// Works like reanchorLfoSegments, but skips no region under edit: the menu's Edit takes an
// expression region out of the note before the generator opens.
void PianoRollEditor::reanchorExpressionLfoSegments (int noteId)
{
    refreshNoteCache();
    const NoteData* found = sequence->findNote (noteId);
    if (found == nullptr || found->ExprLFO.empty())
        return;
    const NoteData note = *found;

    for (int i = 0; i < static_cast<int> (note.ExprLFO.size()); ++i)
    {
        const auto& region = note.ExprLFO[static_cast<size_t> (i)];
        const CCPointList& list = note.expressionList (region.type);
        if (list.empty())
            continue;
        const auto [s, e] = reanchoredLfoBounds (list, region.t0, region.t1, region.ai0, region.ai1);
        // These stay 0..1 values for storing; only the record gets them in semitones.
        const double a = evaluateExpressionCurve (list, s), b = evaluateExpressionCurve (list, e);
        auto record = lfoRecordFor (region, s, e, unitToLfoSpace (a), unitToLfoSpace (b));
        record.xe = region.xe;
        record.SP = region.ESP;
        record.DP = region.EDP;
        record.EP = region.EEP;
        // The record already spans s to e, so start 0 and length 1 leave the times as they are and
        // only the values are converted.
        auto rendered = renderedToUnit (expandLfoSegmentToPoints (record, expressionCurveBase (list)), 0.0, 1.0);

        NoteData* target = sequence->findNote (noteId);
        std::lock_guard<std::mutex> lock (sequence->getMutex());
        if (target == nullptr || i >= static_cast<int> (target->ExprLFO.size()))
            continue;
        auto& stored = target->ExprLFO[static_cast<size_t> (i)];
        stored.t0 = s;
        stored.t1 = e;
        stored.v0 = a;
        stored.v1 = b;
        stored.EAP = std::move (rendered);
        sequence->commitEdit();
    }
    refreshNoteCache();
}

} // namespace tq
