// The LFO generator's Apply (the region on the stretch, on the further segment runs and on the
// other selected notes), the LFO shortcut that puts the last LFO on the selection, and the
// generator following its note's new length.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Scales the horizontal handle offsets together with the times, so a curve keeps its shape when
// its time axis is stretched; values and vertical offsets stay.
void scaleTimes (PitchPointList& points, double r)
{
    for (auto& p : points)
    {
        p.t *= r;
        p.hix *= r;
        p.hox *= r;
    }
}

} // namespace

void PianoRollEditor::applyLfoGenerator()
{
    auto& view = pointMarks.lfoGenerator;
    // The record is taken while the generator still exists; after closeLfoDialog there would be no
    // settings to read.
    const NoteLfo record = takeLfoGeneratorRecord (*this);
    const int c = view.noteId, r = lfoGen.regionIndex;
    // These are copies, not references, because closing the dialog and resetting the state come
    // before their use.
    const auto saved = view.points;
    const auto rendered = lfoGen.savedRendered;
    const auto runs = lfoGen.segmentRanges;
    const auto others = lfoGen.otherSelectedIds;
    const auto ends = lfoGen.givenEnds;
    closeLfoDialog();
    resetLfoGeneratorState();

    if (c >= 0)
    {
        const int m = static_cast<int> (saved.size());
        std::vector<NoteLfo> further;
        // Run 0 is skipped because the record itself covers the generator's own stretch. The
        // others become regions only if both indices fit the saved curve: with 6 points, a run
        // from 2 to 4 is taken and one from 4 to 7 is dropped.
        if (runs.size() >= 2 && m >= 2)
            for (size_t k = 1; k < runs.size(); ++k)
            {
                const auto [i, j] = runs[k];
                if (i >= 0 && j >= 0 && i < m && j < m)
                    further.push_back (lfoOnPoints (record, saved, i, j));
            }

        // The preview is undone first, so that pushUndo does not capture it.
        restoreGeneratorCurve (*sequence, c, saved, r, rendered);
        // The undo step holds the note as it was before the curve was given its ends.
        const bool endsTakenBack = takeBackGivenCurveEnds (*sequence, ends, c, saved);
        sequence->pushUndo();
        // The ends go back in after the undo step, since the record's anchor indices refer to the
        // saved points that include them.
        if (endsTakenBack)
            sequence->setNotePitchPoints (c, saved);
        // An edited region is removed before its replacement is set, so the note does not carry
        // both.
        if (r >= 0)
            sequence->removeNoteLfo (c, r);
        sequence->setNoteLfo (c, record);
        const auto base = pitchCurveBase (saved);
        for (auto& segment : further)
        {
            segment.GP = expandLfoSegmentToPoints (segment, base);
            // The cache is refreshed on every pass so that the overlap test also sees the regions
            // set just before, including those from earlier runs.
            refreshNoteCache();
            const auto* note = findCachedNote (c);
            if (note != nullptr && ! hasLfoRegionOver (*note, segment.t0, segment.t1))
                sequence->setNoteLfo (c, segment);
        }
        sequence->copyShapeToGroup (c);

        // Points are given to all other notes first and the cache is refreshed once, because the
        // template is applied to the cached notes and must find these points there.
        for (int id : others)
            givePitchPointAtStart (id);
        refreshNoteCache();
        for (int id : others)
        {
            if (const auto* note = findCachedNote (id))
                applyLfoTemplateToNote (*note, record);
            sequence->copyShapeToGroup (id);
        }
        lfoGen.lastLfo = record;
        lfoGen.hasLastLfo = true;
    }
    endLfoGenerator (*this);
}

void PianoRollEditor::applyLastLfoToSelection()
{
    if (selectedNoteIds.empty() || ! lfoGen.hasLastLfo)
        return;
    refreshNoteCache();
    sequence->pushUndo();
    bool added = false;
    // Only notes with fewer than two pitch points get one here, and the cache is refreshed again
    // only if that happened.
    for (int id : selectedNoteIds)
        if (const auto* note = findCachedNote (id); note != nullptr && note->PP.size() < 2)
        {
            givePitchPointAtStart (id);
            added = true;
        }
    if (added)
        refreshNoteCache();

    auto record = lfoGen.lastLfo;
    // Rounds to a whole number of at least 1: 2.4 becomes 2, and 0.3 becomes 1. Only the local
    // copy changes, so lastLfo keeps its exact value.
    record.cy = std::max (1.0, std::round (record.cy));
    for (int id : selectedNoteIds)
        if (const auto* note = findCachedNote (id))
            applyLfoTemplateToNote (*note, record);
    for (int id : selectedNoteIds)
        sequence->copyShapeToGroup (id);
    refreshNoteCache();
    repaint();
}

// Curve times are fractions of the note's length, so a new length needs new fractions for the same
// beats. When a note grows from 2 to 4 beats, r is 0.5 and a point at 0.8 moves to 0.4, which is
// beat 1.6 both times.
void PianoRollEditor::rescaleLfoGeneratorSegment (int noteId, double newLength)
{
    auto& view = pointMarks.lfoGenerator;
    if (lfoGen.generator == nullptr || view.noteId < 0 || view.noteId != noteId)
        return;
    const double old = lfoGen.noteLength;
    // Lengths at or near zero are refused, which keeps the division below finite and r above zero.
    if (old <= 1.0e-9 || newLength <= 1.0e-9)
        return;
    const double r = old / newLength;
    if (std::abs (r - 1.0) < 1.0e-12)
        return;
    lfoGen.noteLength = newLength;
    scaleTimes (view.points, r);
    scaleTimes (lfoGen.baseCurve, r);
    // The binding is by reference, so scaling t0 and t1 changes the stored span itself; the view's
    // range is then set to match.
    auto& [t0, t1, v0, v1] = lfoGen.span;
    t0 *= r;
    t1 *= r;
    view.rangeStart = t0;
    view.rangeEnd = t1;

    auto& generator = *lfoGen.generator;
    // The argument order differs from the span's: setSpan takes time and value in pairs, while the
    // span holds both times first.
    generator.setSpan (t0, v0, t1, v1);
    generator.refreshPreview();
    generator.setNoteBeats (newLength);
    generator.updateRateReadout (1.0);
    // The callback owns a copy of its points, so the one installed earlier would go on sampling
    // the unscaled curve and has to be replaced.
    generator.setBaseCurveCallback (pitchCurveBase (lfoGen.baseCurve));
}

} // namespace tq
