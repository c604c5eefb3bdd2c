/*
 * Supplies the LFO generator with functions that sample a base curve, and carries its result back
 * to the notes. The curve makers differ in ownership and range: most keep their own copy of the
 * points, one follows a live list. On Apply, the settings are taken as a record while the
 * generator exists, the saved curve is restored, and only then are regions written. Clearing the
 * selection and refreshing the roll come last.
 */
#include "pianoroll/lfo/RollLfoCallbacks.h"

#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lfo/RollLfoGeneratorState.h"

#include <algorithm>
#include <utility>

namespace tq
{

LfoBaseCurve pitchCurveBase (PitchPointList points)
{
    return [p = std::move (points)] (double x) { return evaluatePitchCurve (p, x); };
}

// Holds a reference, so edits to the list show in the next sample. The list must outlive the
// returned function.
LfoBaseCurve liveGeneratorBase (const PitchPointList& generatorPoints)
{
    return [&generatorPoints] (double x) { return evaluatePitchCurve (generatorPoints, x); };
}

LfoBaseCurve expressionCurveBase (CCPointList points)
{
    return [p = std::move (points)] (double x) { return unitToLfoSpace (evaluateExpressionCurve (p, x)); };
}

// Maps 0..1 onto the stretch from a to b: with a = 0.25 and b = 0.75, x = 0.5 samples the lane at
// 0.5. An x beyond the range, such as 1.2, is held at the end, 0.75.
LfoBaseCurve laneCurveBase (CCPointList points, double a, double b)
{
    return [p = std::move (points), a, b] (double x) {
        return unitToLfoSpace (evaluateExpressionCurve (p, a + (b - a) * std::clamp (x, 0.0, 1.0)));
    };
}

void restoreGeneratorCurve (NoteSequence& sequence, int noteId, const PitchPointList& saved, int region,
                            const CCPointList& rendered)
{
    sequence.setNotePitchPoints (noteId, saved);
    // Rendered points go back only for an existing region; a region index of -1 means there is
    // none to restore.
    if (region >= 0 && ! rendered.empty())
        sequence.setNoteLfoGPPoints (noteId, region, rendered);
}

// Removes the given ends only if the curve is still exactly the one that was given. The comparison
// covers every listed field without tolerance, and lists of different length never match, so a
// curve edited since is kept and false is returned.
bool takeBackGivenCurveEnds (NoteSequence& sequence, const LfoGivenCurveEnds& ends, int noteId,
                             const PitchPointList& current)
{
    const auto same = [] (const PitchPoint& a, const PitchPoint& b)
    {
        return a.t == b.t && a.p == b.p && a.hix == b.hix && a.hiy == b.hiy && a.hox == b.hox && a.hoy == b.hoy
               && a.broken == b.broken && a.org == b.org;
    };
    if (noteId < 0 || ends.noteId != noteId || ! std::equal (current.begin(), current.end(), ends.given.begin(), ends.given.end(), same))
        return false;
    sequence.setNotePitchPoints (noteId, ends.before);
    return true;
}

// Returns a copy of the record moved onto points i and j, with all other settings kept. The
// indices are not checked here; the caller must make sure that both lie within the list.
NoteLfo lfoOnPoints (NoteLfo record, const PitchPointList& points, int i, int j)
{
    const auto& a = points[static_cast<size_t> (i)];
    const auto& b = points[static_cast<size_t> (j)];
    record.t0 = a.t;
    record.t1 = b.t;
    record.p0 = a.p;
    record.p1 = b.p;
    record.ai0 = i;
    record.ai1 = j;
    return record;
}

// Both comparisons are strict, so regions that merely touch do not overlap: 0 to 0.5 and 0.5 to 1
// can stand side by side, while 0.4 to 1 would collide with the first.
bool hasLfoRegionOver (const NoteData& note, double t0, double t1)
{
    return std::any_of (note.LFO.begin(), note.LFO.end(), [t0, t1] (const NoteLfo& r) { return r.t0 < t1 && t0 < r.t1; });
}

NoteLfo takeLfoGeneratorRecord (const PianoRollEditor& roll)
{
    NoteLfo record;
    const auto& gen = roll.lfoGen;
    if (gen.generator == nullptr)
        return record;
    const auto& view = roll.pointMarks.lfoGenerator;
    // This assignment replaces the whole record, so span, anchors and preview points have to be
    // filled in after it.
    record = gen.generator->getSettings();
    const auto& [t0, t1, v0, v1] = gen.span;
    record.t0 = t0;
    record.t1 = t1;
    record.p0 = v0;
    record.p1 = v1;
    record.ai0 = view.startIndex;
    record.ai1 = view.endIndex;
    record.GP = gen.lastPreview;
    if (! record.SP.empty())
        if (const auto* note = roll.findCachedNote (view.noteId))
            setLfoPreviewGlobals (record, note->len);
    return record;
}

void endLfoGenerator (PianoRollEditor& roll)
{
    // Focus and selections are emptied before the refresh and repaint, so the roll is redrawn with
    // nothing chosen.
    roll.focusedNoteId = -1;
    roll.selectedNoteIds.clear();
    roll.selectedPoints.clear();
    roll.selectedSegments.clear();
    roll.refreshNoteCache();
    roll.repaint();
}

} // namespace tq
