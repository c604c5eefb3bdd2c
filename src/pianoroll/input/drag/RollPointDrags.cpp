// The pitch-point drags: one pressed point (the first and last also move the note's ends),
// several selected points, and the selected points' box transform. Values stay on the note's
// 0..127 and inside the output's bend range.

#include "pianoroll/core/PianoRollEditor.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Moves pitch points with the pointer and resizes or shifts their note when an end point is
// involved. dragPitchPoint works out a target value and time, then edits either the selected
// points or the single pressed one; dragPointBox maps the selected points through a box that is
// moved or stretched. Point times are fractions of the note's length, so when one end of a note
// moves, the other points get new fractions to stay on their beats. Edits go to the sequence and
// reads mostly come from the note cache, so refreshNoteCache has to follow the edits. This
// constant is the shortest length, in beats, that resizing leaves.
constexpr double kShortest = 1.0 / 64.0;

// The margin a moved start or end keeps from the nearest fixed point at distance d.
double fixedPointMargin (double d) { return std::max (d / 0.998, d + 1.0 / 128.0); }

} // namespace

// Works out v, the pressed point's offset from the note number, and u, its time as a fraction of
// the note. The selection path or one of three single-point cases (last, first, inner) then
// applies them, and a common tail handles tuning, preview and scrolling.
RollDragResult PianoRollEditor::dragPitchPoint (const RollPointer& p)
{
    auto& d = pencilPress.pointSelectionDrag;
    if (! d.active || sequence == nullptr)
        return RollDragResult::pass;
    const int noteId = focusedNoteId;
    const auto* cachedPtr = findCachedNote (noteId);
    if (cachedPtr == nullptr || d.anchorIndex < 0 || d.anchorIndex >= static_cast<int> (cachedPtr->PP.size()))
        return RollDragResult::stop;  // the note or its point is gone
    // A copy, so that the calculations below keep the values from before this step while the
    // sequence and the cache change.
    const NoteData note = *cachedPtr;
    const auto& mods = p.modifiers;
    const bool ctrl = mods.isCtrlDown(), alt = mods.isAltDown();
    const float x = p.position.x, y = p.position.y;
    const float ppb = getPixelsPerBeat();
    const bool scaleSnap = scaleHighlight && scaleLock && ! isEdoGridActive() && ! ctrl;

    // the pressed point's value
    double v = yDeltaToPitchDelta (y - d.valuePressY) + d.anchorValue;
    // The value starts from the one at the press plus the pointer's vertical travel, so grabbing a
    // point off its centre doesn't make it jump. Ctrl leaves it free of the pitch steps.
    if (! ctrl && pitchSnapping && ! rowsFollowTuning())
        v = snapPitchDeltaToEdo (note.getExactPitch(), v);
    v = clampDraggedPointValue (note.nn, v);
    if (scaleSnap)
        v = snapNoteToScale (note.nn + static_cast<int> (v)) - note.nn;

    // the pressed point's time
    double u = note.len > 0.0 ? (x - beatToX (note.start)) / (ppb * note.len) : 0.0;
    // The grid applies to the absolute beat, not to the fraction. In a note at beat 2 with length
    // 4, u = 0.3 is beat 3.2; a quarter-beat grid makes it 3.25 and u becomes 0.3125. Results
    // below 0 or above 1 are kept, as the end points use them to lengthen the note.
    if (! alt && note.len > 0.0)
        u = (snapBeat (u * note.len + note.start, false) - note.start) / note.len;

    const bool toolFits = tool == kToolPencil || tool == kToolPoint;
    const auto& ep = pointActions;
    // The selection path needs three or more selected points, or any selection while an end-point
    // drag is active.
    const bool several = toolFits && ! selectedPoints.empty()
                         && (ep.endPointDragActive || selectedPoints.size() > 2);
    // Stands before the branches because each of them edits the sequence.
    pushGestureUndoOnce();

    if (several)
    {
        // 1. the time delta, the pressed point landing on the grid
        double beatDelta = (x - d.pressX) / ppb;
        if (! alt)
        {
            // Uses the note's range at the press, since the note itself may have moved in earlier
            // steps. With start 1, length 2 and anchor time 0.25, the point began at beat 1.5; a
            // drag of 0.4 reaches 1.9, snaps to 2.0 on a quarter-beat grid and gives a common
            // delta of 0.5.
            const auto o = d.noteOrigins.find (noteId);
            const double s = o != d.noteOrigins.end() ? o->second.first : note.start;
            const double l = o != d.noteOrigins.end() ? o->second.second : note.len;
            const double a = l * d.anchorTime + s;
            beatDelta = snapBeat (a + beatDelta, false) - a;
        }
        // 2. the value delta
        double valueDelta = v - d.anchorValue;
        // An end-point drag takes its delta from the pointer's travel, because v has been limited
        // and snapped for the pressed point alone. With a step of 1, a travel of 1.6 becomes 2. A
        // step of 0 or less would break the division, so the raw travel is used.
        if (ep.endPointDragActive)
        {
            const double raw = yDeltaToPitchDelta (y - d.valuePressY);
            const double step = getEdoStepSemitones();
            valueDelta = (ctrl || ! pitchSnapping || step <= 0.0) ? raw : std::round (raw / step) * step;
        }
        // 3. preview
        if (keysInput.previewNote >= 0)
            bendPreviewTo (note.nn + v - keysInput.previewNote);
        {
            // 4. one publish for the whole step
            SequenceEditScope scope (*sequence);
            // 5. the end-point drag starts from the notes as they were at its press
            bool pointsMove = true;
            if (ep.endPointDragActive)
            {
                // Without putting these notes back first, each step would stretch the result of
                // the step before. Notes that no longer exist are skipped.
                for (const auto& [id, original] : ep.endPointDragOriginals)
                    if (sequence->findNote (id) != nullptr)
                        sequence->replaceNote (id, original);
                // The lookups below read the cache, which must show the restored notes.
                refreshNoteCache();
                const int mode = ep.endPointDragMode;
                if (mods.isShiftDown() && (mode == 1 || mode == 2))
                {
                    // With Shift the stretch does all the work, and the loop over the points below
                    // ends at once.
                    stretchSelectionForEndPointDrag (true, beatDelta, valueDelta, ctrl);
                    pointsMove = false;
                }
                else if (mode == 1 || mode == 2)
                {
                    stretchSelectionForEndPointDrag (false, beatDelta, valueDelta, ctrl);
                }
            }
            // 6. the selected points grouped by note
            std::map<int, std::vector<int>> byNote;
            for (const auto& [id, index] : selectedPoints)
                byNote[id].push_back (index);
            for (const auto& [noteId, indices] : byNote)
            {
                const int id = noteId;  // a plain local: the lambdas below capture it
                if (! pointsMove)
                    break;
                const auto origin = d.noteOrigins.find (id);
                const auto* n = findCachedNote (id);
                // A note without a recorded range from the press has nothing to measure the delta
                // from, so it is left alone.
                if (origin == d.noteOrigins.end() || n == nullptr || n->PP.empty())
                    continue;
                const double s = origin->second.first, l = origin->second.second;
                const int count = static_cast<int> (n->PP.size());
                const std::set<int> chosen (indices.begin(), indices.end());
                // Whether the first or last point is selected decides below if the note moves,
                // changes one end or keeps its range.
                const bool first = chosen.count (0) != 0, last = chosen.count (count - 1) != 0;
                // Adds the common delta to the point's value at the press and limits each point by
                // itself, so one at its limit stops while the others go on. A point without a
                // recorded origin uses its current value.
                const auto valueOf = [&] (int index) {
                    const auto o = d.pointOrigins.find ({ id, index });
                    double value = (o != d.pointOrigins.end() ? o->second.second : n->PP[(size_t) index].p) + valueDelta;
                    value = clampDraggedPointValue (n->nn, value);
                    if (scaleSnap)
                        value = snapNoteToScale (n->nn + static_cast<int> (std::lround (value))) - n->nn;
                    return value;
                };
                const auto pressTime = [&] (int index) {
                    const auto o = d.pointOrigins.find ({ id, index });
                    return o != d.pointOrigins.end() ? o->second.first : n->PP[(size_t) index].t;
                };
                std::vector<PitchPointMove> moves;
                // Keeps unselected points on their beats when one end moves. With a note at 0 of
                // length 4, a point at 0.5 lies on beat 2; after a change to start 1 and length 3
                // its fraction becomes 1/3.
                const auto moveUnselected = [&] (double newStart, double newLength) {
                    for (int i = 0; i < count; ++i)
                        if (chosen.count (i) == 0)
                        {
                            const double beat = n->start + n->PP[(size_t) i].t * n->len;
                            moves.push_back ({ n->PP[(size_t) i].p, std::clamp ((beat - newStart) / newLength, 0.0, 1.0), i });
                        }
                };
                // With both ends selected the whole note shifts and keeps its length. Unselected
                // points aren't listed, as their fractions stay right and they travel with the
                // note.
                if (first && last && std::abs (beatDelta) > 0.001)
                {
                    sequence->setNoteTimeRange (id, std::max (0.0, s + beatDelta), l);
                    for (int i : chosen)
                        if (i < count)
                            moves.push_back ({ valueOf (i), pressTime (i), i });
                }
                else if (first && std::abs (beatDelta) > 0.001)
                {
                    const double end = s + l;
                    // Finds the distance from the note's end back to the earliest unselected
                    // point, which the new start must not pass.
                    double dist = 0.0;
                    for (int i = 0; i < count; ++i)
                        if (chosen.count (i) == 0)
                        {
                            dist = end - (s + pressTime (i) * l);
                            break;
                        }
                    double newStart = std::max (0.0, s + beatDelta);
                    // With the end at 4 and the fixed point on beat 2, the distance is 2 and the
                    // margin 2.0078, so the start stops at about 1.992. A distance of 0 means the
                    // fixed point is the end itself, and only the shortest length limits the
                    // start.
                    if (dist > 0.0)
                        newStart = std::min (newStart, end - fixedPointMargin (dist));
                    newStart = std::max (0.0, newStart);
                    const double newLength = std::max (kShortest, end - newStart);
                    sequence->setNoteTimeRange (id, newStart, newLength);
                    // Point 0 stays at time 0 because it is the note's start. Other selected
                    // points shift by the beat delta and are then measured in the new range.
                    for (int i : chosen)
                        if (i < count)
                            moves.push_back ({ valueOf (i),
                                               i == 0 ? 0.0 : std::clamp ((l * pressTime (i) + s + beatDelta - newStart) / newLength, 0.0, 1.0),
                                               i });
                    moveUnselected (newStart, newLength);
                }
                else if (last && std::abs (beatDelta) > 0.001)
                {
                    double newLength = std::max (s + kShortest, s + l + beatDelta) - s;
                    // Searches from the back for the latest unselected point, which the new end
                    // must stay behind. When that point is at time 0, the shortest length is the
                    // only limit.
                    double offset = -1.0;
                    for (int i = count - 1; i >= 0; --i)
                        if (chosen.count (i) == 0)
                        {
                            offset = pressTime (i) * l;
                            break;
                        }
                    if (offset > 0.0)
                        newLength = std::max (newLength, fixedPointMargin (offset));
                    sequence->setNoteTimeRange (id, s, newLength);
                    // With length 2 and a delta of 1, the new length is 3: the last point gives
                    // 3/3 = 1, and a selected point at 0.5 moves from beat 1 to beat 2, or 2/3.
                    for (int i : chosen)
                        if (i < count)
                            moves.push_back ({ valueOf (i), std::clamp ((beatDelta + l * pressTime (i)) / newLength, 0.0, 1.0), i });
                    moveUnselected (s, newLength);
                }
                else
                {
                    // The note's range stays as it is here, so selected points that would leave it
                    // stop at 0 or 1.
                    for (int i : chosen)
                        if (i < count)
                            moves.push_back ({ valueOf (i), std::clamp (pressTime (i) + (l > 0.0 ? beatDelta / l : 0.0), 0.0, 1.0), i });
                }
                // One list per note, so that its points change together.
                sequence->applyPitchPointEdit (id, moves);
            }
        }
        // 7.
        refreshNoteCache();
        updateLfoGeneratorPreview();
    }
    else
    {
        const int index = d.anchorIndex;
        const int count = static_cast<int> (note.PP.size());
        const double start = note.start, length = note.len, end = start + length;
        if (index == count - 1 && count > 1)
        {
            // the last point moves the note's end
            auto points = note.PP;
            double newLength = 0.0;
            // Beyond the old end the note grows and the other points keep their beats: with length
            // 2 and u = 1.5 the new length is 3, and a point at 0.5 goes to 1/3. The horizontal
            // handles shrink by the same 2/3.
            if (u > 1.0)
            {
                newLength = std::max (start + kShortest, length * u + start) - start;
                const double scale = length < 1.0e-4 ? 1.0 : length / newLength;
                for (auto& pt : points)
                {
                    pt.t = std::clamp ((start + pt.t * length - start) / newLength, 0.0, 0.999);
                    pt.hix *= scale;
                    pt.hox *= scale;
                }
            }
            else
            {
                const double b = points[(size_t) count - 2].t * length;
                // The end can't come closer to the previous point than the margin. With length 4,
                // that point at 0.5 and u = 0.4, the pointer asks for 1.6 but the margin gives
                // about 2.008. The previous point then lies at 0.998 or below.
                newLength = std::max (std::max (kShortest, length * u), fixedPointMargin (b));
                PitchPointList kept;
                for (int i = 0; i < count - 1; ++i)
                {
                    auto pt = points[(size_t) i];
                    pt.t = pt.t * length / newLength;
                    if (pt.t <= 0.999)
                        kept.push_back (pt);
                }
                kept.push_back (points.back());
                points = std::move (kept);
            }
            points.back().t = 1.0;
            points.back().p = v;
            points.back().org = 0;
            // The times in points are fractions of newLength, so this call and the next belong
            // together.
            sequence->setNoteLengthById (noteId, newLength);
            sequence->setNotePitchPoints (noteId, points);
            // The list may have become shorter, and the next step looks the pressed point up by
            // this index.
            d.anchorIndex = static_cast<int> (points.size()) - 1;
            refreshNoteCache();
            updateLfoGeneratorPreview();
        }
        else if (index == 0 && count > 1)
        {
            // the first point moves the note's start
            PitchPointList points;
            double newStart = 0.0, newLength = 0.0;
            if (u < 0.0)
            {
                // Moving the start earlier keeps the end in place, and the start stops at beat 0.
                // A note at 2 of length 2 with u = -0.5 starts at 1 with length 3; its point at
                // 0.5, on beat 3, goes to 2/3.
                newStart = std::max (0.0, length * u + start);
                newLength = std::max (kShortest, end - newStart);
                const double scale = length < 1.0e-4 ? 1.0 : length / newLength;
                for (int i = 0; i < count; ++i)
                {
                    auto pt = note.PP[(size_t) i];
                    if (i == 0)
                        pt.t = 0.0;
                    else
                    {
                        pt.t = std::clamp ((start + pt.t * length - newStart) / newLength, 0.001, 1.0);
                        // Inner points squeezed against the end are dropped, but the last point is
                        // kept, as it marks the note's end.
                        if (i != count - 1 && pt.t > 0.999)
                            continue;
                    }
                    pt.hix *= scale;
                    pt.hox *= scale;
                    points.push_back (pt);
                }
            }
            else
            {
                const double dist = end - (start + note.PP[1].t * length);
                // The next point limits how late the start can go. With the end at 4 and that
                // point on beat 3, the length is at least about 1.008. The start is then derived
                // from the length, so the end doesn't drift.
                newLength = std::max (std::max (kShortest, end - (length * u + start)), fixedPointMargin (dist));
                newStart = end - newLength;
                for (int i = 0; i < count; ++i)
                {
                    auto pt = note.PP[(size_t) i];
                    if (i == 0)
                        pt.t = 0.0;
                    else
                    {
                        const double t = (start + pt.t * length - newStart) / newLength;
                        if (t < 0.001)
                            continue;
                        pt.t = std::clamp (t, 0.001, 1.0);
                    }
                    points.push_back (pt);
                }
            }
            // Point 0 is kept in both branches, so the front of the list is the pressed point.
            points.front().p = v;
            sequence->setNoteTimeRange (noteId, newStart, newLength);
            sequence->setNotePitchPoints (noteId, points);
            refreshNoteCache();
            updateLfoGeneratorPreview();
        }
        else
        {
            // any other point moves inside the note
            double t = u;
            // Index 0 gets here only when the note has a single point, which is held at the start.
            if (index == 0)
                t = 0.0;
            else if (! alt)
            {
                // A gap of 0.0001 to each neighbour keeps the point's place in the order. With Alt
                // this limit is left out and the point can pass its neighbours.
                const double lo = note.PP[(size_t) index - 1].t + 1.0e-4;
                const double hi = index + 1 < count ? note.PP[(size_t) index + 1].t - 1.0e-4 : 1.0;
                // Neighbours closer together than the two gaps would put lo above hi, which
                // std::clamp doesn't allow.
                t = lo <= hi ? std::clamp (t, lo, hi) : lo;
            }
            t = std::clamp (t, 0.0, 1.0);
            const int moved = sequence->movePitchPoint (noteId, index, t, v);
            // When the point has changed places, the drag and a single-point selection must follow
            // it to its new index.
            if (moved >= 0 && moved != index)
            {
                d.anchorIndex = moved;
                if (selectedPoints.size() == 1)
                {
                    selectedPoints = { { noteId, moved } };
                    selectedSegments.clear();
                }
            }
            refreshNoteCache();
        }
    }

    // after the step: Tuning Snap, the point-0 rebase, the preview, auto-scroll
    snapDraggedPointToTuning();
    if (! several && d.anchorIndex == 0 && ! ctrl)
    {
        const int before = note.nn;
        // Point values are offsets from the note number, so when that number changes, the anchor
        // value changes the other way. If the note goes from 60 to 62, the anchor drops by 2 and
        // the next step still aims at the same pitch.
        if (sequence->rebaseNotePitchOnCurveStart (noteId))
            if (const auto* n = sequence->findNote (noteId); n != nullptr && n->nn != before)
                d.anchorValue -= n->nn - before;
    }
    refreshNoteCache();
    if (keysInput.previewNote >= 0)
    {
        // Both note.nn and v date from before the rebase, so their sum is still the target pitch.
        bendPreviewTo (note.nn + v - keysInput.previewNote);
        if (processor != nullptr)
            sendNoteExpressionPreview (noteId, std::clamp (u, 0.0, 1.0));
        pencilPress.previewPitch = static_cast<int> (std::lround (note.nn + v));
    }
    juce::Point<float> anchor (d.pressX, d.valuePressY);
    autoScrollKeeping (p, false, { &anchor });
    // Takes back the press height after scrolling, because the next step measures its vertical
    // travel from it.
    d.valuePressY = anchor.y;
    reanchorLfoSegments (noteId);
    return RollDragResult::done;
}

// Places the selected points by their share of the box at the press and applies the same box
// change to them in every note of the snapshot. Beats and pitches start from the snapshot's times
// and values, not from the previous step's.
RollDragResult PianoRollEditor::dragPointBox (const RollPointer& p)
{
    auto& b = pencilPress.pointBoxDrag;
    if (! b.active || sequence == nullptr)
        return RollDragResult::pass;
    const bool alt = p.modifiers.isAltDown();
    // Takes the header off, turns pixels into rows and adds the scrolled rows, which gives a pitch
    // with fractions.
    const double mousePitch = fractionalRowToPitch ((p.position.y - static_cast<float> (headerHeight)) / getRowHeight() + scrollRows);
    const double mouseBeat = xToBeat (p.position.x);
    const double width = b.endBeat - b.startBeat, height = b.highPitch - b.lowPitch;
    double left = b.startBeat, right = b.endBeat, top = b.highPitch, bottom = b.lowPitch;
    double beatShift = 0.0, pitchShift = 0.0;
    if (b.handle == 8)
    {
        // Handle 8 moves the box by bringing its centre to the pointer. A box from 1 to 3 with the
        // pointer snapped to 2.5 shifts by 0.5 beats. Only the beat is snapped, not the pitch.
        beatShift = snapBeat (mouseBeat, alt) - (b.startBeat + b.endBeat) / 2.0;
        pitchShift = mousePitch - (b.lowPitch + b.highPitch) / 2.0;
    }
    else
    {
        // Handles run clockwise from the top left corner at 0 to the left edge at 7, so a corner
        // changes two sides and an edge one. Each side stops just short of the opposite one, which
        // keeps the box from turning inside out.
        const int h = b.handle;
        if (h == 0 || h == 6 || h == 7)
            left = std::min (mouseBeat, b.endBeat - 0.001);
        if (h == 2 || h == 3 || h == 4)
            right = std::max (mouseBeat, b.startBeat + 0.001);
        if (h == 0 || h == 1 || h == 2)
            top = std::max (mousePitch, b.lowPitch + 0.01);
        if (h == 4 || h == 5 || h == 6)
            bottom = std::min (mousePitch, b.highPitch - 0.01);
    }
    // A box with almost no width or height can't give a ratio, so that direction keeps the scale
    // 1.
    const double sx = width >= 1.0e-4 ? (right - left) / width : 1.0;
    const double sy = height >= 0.001 ? (top - bottom) / height : 1.0;
    pushGestureUndoOnce();
    {
        SequenceEditScope scope (*sequence);
        for (const auto& [id, origins] : b.snapshot)
        {
            const auto* n = findCachedNote (id);
            // Origins are matched to points by index, so a note whose point count has changed
            // since the snapshot is skipped.
            if (n == nullptr || n->PP.size() != origins.size())
                continue;
            // Remembers the note's range when it is first met. The drag changes that range, while
            // the snapshot's times are fractions of the first one.
            auto range = drag.point.boxRanges.find (id);
            if (range == drag.point.boxRanges.end())
                range = drag.point.boxRanges.emplace (id, std::make_pair (n->start, n->len)).first;
            const double start = range->second.first, length = range->second.second, base = n->getExactPitch();
            struct Placed { double beat, pitch; PitchPoint point; };
            std::vector<Placed> placed;
            for (size_t i = 0; i < origins.size(); ++i)
            {
                auto point = n->PP[i];
                double beat = start + length * origins[i].t, pitch = base + origins[i].p;
                if (origins[i].selected)
                {
                    if (b.handle == 8)
                    {
                        beat += beatShift;
                        pitch += pitchShift;
                    }
                    else
                    {
                        // The share of the box carries over to the new box: beat 2 in a box from 1
                        // to 3 has share 0.5, and with the right side at 5 it lands on 3. A flat
                        // box uses the middle.
                        const double fx = width >= 1.0e-4 ? (beat - b.startBeat) / width : 0.5;
                        const double fy = height >= 0.001 ? (pitch - b.lowPitch) / height : 0.5;
                        beat = left + fx * (right - left);
                        pitch = bottom + fy * (top - bottom);
                        point.hix *= sx;
                        point.hox *= sx;
                        point.hiy *= sy;
                        point.hoy *= sy;
                    }
                }
                placed.push_back ({ beat, pitch, point });
            }
            // The new range covers all points and also the remembered start, so the start can move
            // earlier but not later. With a note from 2 to 4 whose last point goes to 5, the
            // length becomes 3, and an unselected point on beat 3 goes to 1/3.
            double lo = start, hi = start + kShortest;
            for (const auto& pl : placed)
            {
                lo = std::min (lo, pl.beat);
                hi = std::max (hi, pl.beat);
            }
            // Points left of beat 0 end up at time 0 through the clamp below.
            lo = std::max (0.0, lo);
            const double newLength = std::max (kShortest, hi - lo);
            if (std::abs (lo - n->start) > 1.0e-4 || std::abs (lo + newLength - (n->start + n->len)) > 1.0e-4)
                sequence->setNoteTimeRange (id, lo, newLength);
            PitchPointList points;
            for (size_t i = 0; i < placed.size(); ++i)
            {
                auto pt = placed[i].point;
                pt.t = std::clamp ((placed[i].beat - lo) / newLength, 0.0, 1.0);
                // The pitch goes back to an offset from the note's own pitch; unselected points
                // keep their value.
                if (origins[i].selected)
                    pt.p = placed[i].pitch - base;
                points.push_back (pt);
            }
            // A selected point may have passed an unselected one, so the list is put back in time
            // order. Points at equal times keep their order.
            std::stable_sort (points.begin(), points.end(), [] (const PitchPoint& a, const PitchPoint& c) { return a.t < c.t; });
            sequence->setNotePitchPoints (id, points);
        }
    }
    for (const auto& [id, origins] : b.snapshot)
    {
        reanchorLfoSegments (id);
        reanchorExpressionLfoSegments (id);
    }
    refreshNoteCache();
    return RollDragResult::done;
}

} // namespace tq
