// An open LFO generator follows the live curve: edits outside its stretch reach its working
// copy, its stretch values and the curve its preview rides on.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// The live point index i as an index of the working copy (-1: a preview point). The live
// curve holds the copy's points up to `first`, the preview, then the copy's points from `last`.
int copyIndexOf (int i, int first, int last, int extra)
{
    // With first 2, last 5 and extra 4, live 2 stays 2, live 3 to 8 give -1, and live 9 becomes 5.
    // The copy's inner points 3 and 4 are never returned.
    if (i <= first)
        return i;
    if (i >= last + extra)
        return i - extra;
    return -1;
}

bool differs (double a, double b, double tolerance) { return std::abs (a - b) >= tolerance; }

} // namespace

// The pitch generator's note in the cache when its stretch is valid and the live curve holds at
// least the working copy's points; the count of extra (preview) live points in `extra`.
static const NoteData* pitchGeneratorNote (const PianoRollEditor& roll, int& extra)
{
    const auto& view = roll.pointMarks.lfoGenerator;
    if (roll.lfoGen.generator == nullptr || view.noteId < 0 || view.startIndex < 0 || view.startIndex >= view.endIndex)
        return nullptr;
    const NoteData* note = roll.findCachedNote (view.noteId);
    if (note == nullptr)
        return nullptr;
    const int m = static_cast<int> (view.points.size());
    extra = static_cast<int> (note->PP.size()) - m;
    // A negative extra means the live curve is shorter than the copy and cannot be mapped. Callers
    // may use extra only when a note is returned.
    return extra < 0 || m <= view.endIndex ? nullptr : note;
}

// Carries live edits into the working copy, then either pushes them to the window at once or, with
// applyNow false, only raises dirty so that updateLfoGeneratorPreview pushes them later.
void PianoRollEditor::syncLfoGeneratorWithNote (bool applyNow)
{
    const ToolPreviewStep step (*this);
    int extra = 0;
    const NoteData* note = pitchGeneratorNote (*this, extra);
    if (note == nullptr)
        return;
    auto& view = pointMarks.lfoGenerator;
    const int first = view.startIndex, last = view.endIndex;
    bool changed = false;
    for (int i = 0; i < static_cast<int> (note->PP.size()); ++i)
    {
        const int j = copyIndexOf (i, first, last, extra);
        if (j < 0)
            continue;
        const auto& live = note->PP[static_cast<size_t> (i)];
        auto& copy = view.points[static_cast<size_t> (j)];
        // The stretch's ends take only time and value, so their handles stay as the copy has them;
        // points outside the stretch are copied whole.
        if (j == first || j == last)
        {
            if (differs (live.t, copy.t, 1e-9))
            {
                copy.t = live.t;
                changed = true;
            }
            // The live end may hold what the generator wrote there, and taking that as an edit
            // would feed its output back into its base. With endValue 0.5 and a copy value of 0, a
            // live 0.5 is ignored while a live 0.8 is taken.
            const bool ownEndValue = j == last && std::abs (live.p - lfoGen.endValue) <= 1e-6;
            if (differs (live.p, copy.p, 1e-9) && ! ownEndValue)
            {
                copy.p = live.p;
                copy.org = 0;
                changed = true;
            }
        }
        else
        {
            // Must compare before the overwrite. Only time and value raise changed, although
            // handle edits are copied as well.
            changed = changed || differs (live.t, copy.t, 1e-9) || differs (live.p, copy.p, 1e-9);
            copy = live;
        }
    }

    const auto& a = view.points[static_cast<size_t> (first)];
    const auto& b = view.points[static_cast<size_t> (last)];
    lfoGen.span = { a.t, b.t, a.p, b.p };
    lfoGen.baseCurve = view.points;
    if (! applyNow)
    {
        lfoGen.dirty = lfoGen.dirty || changed;
        return;
    }
    auto& generator = *lfoGen.generator;
    // The first refresh still runs on the previous base curve; the second shows the new one and is
    // skipped when no time or value changed.
    generator.setSpan (a.t, a.p, b.t, b.p);
    generator.refreshPreview();
    generator.setBaseCurveCallback (pitchCurveBase (lfoGen.baseCurve));
    lfoGen.dirty = false;
    if (changed)
        generator.refreshPreview();
}

// First looks for drift between the live curve and the copy, which leads to a full sync at once;
// without drift it only pushes the stored span and base curve if dirty was raised earlier.
void PianoRollEditor::updateLfoGeneratorPreview()
{
    const ToolPreviewStep step (*this);
    int extra = 0;
    const NoteData* note = pitchGeneratorNote (*this, extra);
    if (note == nullptr)
        return;
    const auto& view = pointMarks.lfoGenerator;
    for (int i = 0; i < static_cast<int> (note->PP.size()); ++i)
    {
        const int j = copyIndexOf (i, view.startIndex, view.endIndex, extra);
        if (j < 0)
            continue;
        const auto& live = note->PP[static_cast<size_t> (i)];
        const auto& copy = view.points[static_cast<size_t> (j)];
        const bool ownEndValue = j == view.endIndex && std::abs (live.p - lfoGen.endValue) <= 1e-6;
        // The tolerance is wider than the 1e-9 used in the sync, so tiny differences do not start
        // one. Handles are not compared, so a change to them alone starts none either.
        if (std::abs (live.t - copy.t) > 1e-6 || (! ownEndValue && std::abs (live.p - copy.p) > 1e-6))
        {
            syncLfoGeneratorWithNote (true);
            // The sync has already pushed everything and cleared dirty, so nothing is left for
            // this call.
            return;
        }
    }
    if (! lfoGen.dirty)
        return;
    lfoGen.dirty = false;
    auto& generator = *lfoGen.generator;
    const auto& [t0, t1, v0, v1] = lfoGen.span;
    generator.setSpan (t0, v0, t1, v1);
    generator.refreshPreview();
    generator.setBaseCurveCallback (pitchCurveBase (lfoGen.baseCurve));
    generator.refreshPreview();
}

// The counterpart for expression curves and controller lanes; it acts only while no pitch note is
// targeted. It maps live points to the saved ones by count, copies what differs and pushes the new
// span.
void PianoRollEditor::syncCurveLfoGenerator()
{
    const ToolPreviewStep step (*this);
    auto& edit = lfoGen.curveEdit;
    auto& copy = edit.savedPoints;
    const int first = edit.firstPoint, last = edit.lastPoint, m = static_cast<int> (copy.size());
    if (! edit.active || lfoGen.generator == nullptr || pointMarks.lfoGenerator.noteId >= 0 || first < 0 || first >= last
        || last >= m)
        return;

    const CCPointList* live = nullptr;
    if (edit.isLane)
    {
        if (const auto* lane = findCachedLane (edit.laneId))
            live = &lane->points;
    }
    else if (const NoteData* note = findCachedNote (edit.noteId))
    {
        live = &note->expressionList (edit.curve == 1 ? 0 : edit.curve == 2 ? 1 : 2);
    }
    if (live == nullptr)
        return;

    // The live list holds r preview points where the copy holds k. With 10 saved points, a stretch
    // from 3 to 6 and 20 preview points, k is 4 and the live list must have 26; any other count
    // means the mapping fails, so nothing is copied.
    const int r = std::max (2, edit.previewPointCount), k = last - first + 1;
    const int n = static_cast<int> (live->size());
    if (n != m - k + r || n <= first + r - 1)
        return;

    bool changed = false;
    // Leaves a point alone unless its time or value differs. The stretch's ends pass wholePoint
    // false, which keeps the saved point's other fields.
    const auto take = [&] (int from, int to, bool wholePoint)
    {
        const auto& p = (*live)[static_cast<size_t> (from)];
        auto& q = copy[static_cast<size_t> (to)];
        if (! differs (p.t, q.t, 1e-6) && ! differs (p.v, q.v, 1e-6))
            return;
        if (wholePoint)
            q = p;
        else
        {
            q.t = p.t;
            q.v = p.v;
        }
        changed = true;
    };
    for (int i = 0; i < first; ++i)
        take (i, i, true);
    // In the example above, saved point 7 reads live point 23 and the stretch's last end reads
    // live point 22.
    for (int j = last + 1; j < m; ++j)
        take (j - k + r, j, true);
    take (first, first, false);
    take (first + r - 1, last, false);

    const auto& a = copy[static_cast<size_t> (first)];
    const auto& b = copy[static_cast<size_t> (last)];
    if (! changed || b.t - a.t < 0.001)
        return;
    edit.t0 = a.t;
    edit.t1 = b.t;
    edit.v0 = a.v;
    edit.v1 = b.v;

    auto& generator = *lfoGen.generator;
    if (edit.isLane)
    {
        // A lane stretch is presented as 0 to 1 with its length given separately, so beats 4 to 6
        // become a span of 0 to 1 lasting 2 beats. The note branch passes its own times instead.
        generator.setSpan (0.0, unitToLfoSpace (edit.v0), 1.0, unitToLfoSpace (edit.v1));
        generator.refreshPreview();
        generator.setNoteBeats (edit.t1 - edit.t0);
        generator.setBaseCurveCallback (laneCurveBase (copy, edit.t0, edit.t1));
    }
    else
    {
        generator.setSpan (edit.t0, unitToLfoSpace (edit.v0), edit.t1, unitToLfoSpace (edit.v1));
        generator.refreshPreview();
        generator.setBaseCurveCallback (expressionCurveBase (copy));
    }
    generator.refreshPreview();
}

void PianoRollEditor::installLfoUpkeep()
{
    installLfoOverlay();
    inputHooks.reanchorLfoSegments = [this] (int noteId) { reanchorLfoSegments (noteId); };
    inputHooks.updateLfoGeneratorPreview = [this] { updateLfoGeneratorPreview(); };
    // At most one of the two calls acts in a tick: the pitch update needs a target noteId of 0 or
    // more, the curve sync a negative one.
    timerHooks.lfoGeneratorStep = [this]
    {
        updateLfoGeneratorPreview();
        syncCurveLfoGenerator();
    };
    commandHooks.lfoGeneratorPress = [this] (juce::Point<float> point, juce::ModifierKeys mods)
    { return lfoGeneratorMouseDown (point, mods); };
}

} // namespace tq
