// What lies under a point of the roll: notes, note start edges, pitch points, Bezier handles,
// pitch segments, badges and LFO tags. Read-only passes over the note cache in its order; every
// note is rejected by its x range before any curve is evaluated, and nothing is allocated.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{
float distance (juce::Point<float> a, float x, float y) { return std::hypot (a.x - x, a.y - y); }
} // namespace

const NoteData* PianoRollEditor::findCachedNote (int noteId) const
{
    return noteCache.find (noteId);
}

RollBeatWindow PianoRollEditor::beatWindow (float x, float marginPx) const
{
    // One pixel wider than asked: the exact pixel tests run on what passes.
    const double ppb = getPixelsPerBeat();
    // Beats are counted from the right edge of the keyboard. With 40 px per beat, an offset of 200
    // px and a margin of 6, the window runs from 193 / 40 = 4.825 to 207 / 40 = 5.175 beats after
    // viewStartBeat.
    const double offset = static_cast<double> (x) - keyboardWidth;
    const double margin = static_cast<double> (marginPx) + 1.0;
    return { viewStartBeat + (offset - margin) / ppb, viewStartBeat + (offset + margin) / ppb };
}

bool PianoRollEditor::isFocusedOrSelected (int noteId) const
{
    return noteId == focusedNoteId || selectedNoteIds.count (noteId) > 0;
}

bool PianoRollEditor::lfoGeneratorHiddenSpan (const NoteData& note, double& a, double& b) const
{
    // The index tests make both lookups below valid: startIndex is not negative and lies before
    // endIndex, which lies inside the list. On false, a and b stay untouched, so callers read them
    // only after true.
    const auto& gen = pointMarks.lfoGenerator;
    if (! gen.open || gen.noteId != note.id || gen.startIndex < 0 || gen.startIndex >= gen.endIndex
        || gen.endIndex >= static_cast<int> (gen.points.size()))
        return false;
    // The span is drawn in by 0.0001 at both ends so that the two end points stay outside it and
    // can still be hit: ends at 0.25 and 0.75 hide 0.2501..0.7499.
    a = gen.points[static_cast<size_t> (gen.startIndex)].t + 0.0001;
    b = gen.points[static_cast<size_t> (gen.endIndex)].t - 0.0001;
    return true;
}

bool PianoRollEditor::inLfoTagHitBox (const NoteData& note, float x, float y) const
{
    juce::Rectangle<float> tag, box;
    return getNoteLfoTagRect (note, tag, box) && rectHolds (box, x, y);
}

// ---- notes ------------------------------------------------------------------------------------

bool PianoRollEditor::noteContainsPoint (const NoteData& note, float x, float y, bool curveOnly) const
{
    const float noteX = beatToX (note.start), noteW = getPixelsPerBeat() * static_cast<float> (note.len);
    if (! (x >= noteX && x <= noteX + noteW))
        return false;
    const auto place = placeNote (note);
    // A note without pitch points is its whole row. Both edges count, so a y on the border of two
    // rows can hit two notes, and findNoteAt then chooses.
    if (note.PP.empty())
        return y >= place.top && y <= place.top + place.rowH;

    const double f = noteW > 0.0f ? std::clamp (static_cast<double> ((x - noteX) / noteW), 0.0, 1.0) : 0.0;
    const float curveY = curveYAt (place, note.getPitchOffsetAtTime (note.start + note.len * f));
    // Half a row either way, but at least 8 px so that low rows stay easy to hit: a 12 px row
    // gives 8, a 24 px row gives 12.
    const float tol = std::max (8.0f, place.rowH / 2.0f);
    if (curveY - tol <= y && y <= curveY + tol)
        return true;
    if (curveOnly || note.PP.size() < 2)
        return false;

    // The test above measures only straight up and down, which misses a pointer just beside a
    // steep part of the curve. The straight lines between neighbouring points are therefore tried
    // too, by true distance.
    for (size_t i = 0; i + 1 < note.PP.size(); ++i)
    {
        const auto& p = note.PP[i];
        const auto& q = note.PP[i + 1];
        const juce::Point<float> a (noteX + noteW * static_cast<float> (p.t), place.centreY + pitchSpanToPixels (place.pitch, p.p));
        const juce::Point<float> b (noteX + noteW * static_cast<float> (q.t), place.centreY + pitchSpanToPixels (place.pitch, q.p));
        const auto d = b - a;
        const float lengthSq = d.x * d.x + d.y * d.y;
        // Two points at almost the same pixel give no direction, and the division below would be
        // by zero or nearly so. The negated form also skips a NaN length.
        if (! (lengthSq >= 0.001f))
            continue;
        // The pointer projected onto the line, as a fraction of it; the clamp makes a pointer
        // beyond an end measure its distance to that end.
        const float u = std::clamp (((x - a.x) * d.x + (y - a.y) * d.y) / lengthSq, 0.0f, 1.0f);
        if (distance (a + d * u, x, y) < tol)
            return true;
    }
    return false;
}

int PianoRollEditor::findNoteAt (float x, float y, bool curveOnly, bool includeGhosts) const
{
    const NoteData* best = nullptr;
    bool bestSelected = false;
    const NoteData* focused = nullptr;
    visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 0.0f), [&] (const NoteData& n) {
        if ((n.ghosted && ! includeGhosts) || ! noteContainsPoint (n, x, y, curveOnly))
            return false;
        if (n.id == focusedNoteId)
        {
            // The focused note beats every other candidate, so the pass can stop here even if a
            // best was already found.
            focused = &n;
            return true;
        }
        const bool selected = selectedNoteIds.count (n.id) > 0;
        bool replace = best == nullptr;
        // A selected note beats an unselected one whatever their order. Between equals the later
        // start wins, then the higher nn, then the shorter len; on a full tie the later in the
        // cache replaces, because of the <=. At beat 3, of two unselected notes 0..4 and 2..4 the
        // second is taken, so a note lying on top of a longer one stays reachable.
        if (! replace && selected != bestSelected)
            replace = selected;
        else if (! replace)
            replace = n.start > best->start
                      || (n.start == best->start
                          && (n.nn > best->nn || (n.nn == best->nn && n.len <= best->len)));
        if (replace)
        {
            best = &n;
            bestSelected = selected;
        }
        return false;
    });
    if (focused != nullptr)
        return focused->id;
    return best != nullptr ? best->id : -1;
}

int PianoRollEditor::hitTestNoteStartEdge (float x, float y) const
{
    const float ppb = getPixelsPerBeat();
    const auto passes = [&] (const NoteData& n) {
        const float noteX = beatToX (n.start), noteW = ppb * static_cast<float> (n.len);
        // The grab zone is 15 % of the width, held to 3..6 px on either side: a 10 px note gets 3,
        // a 30 px note 4.5, and from 40 px on it is 6. The window margin below must not be less
        // than that upper limit.
        const float tol = std::clamp (0.15f * noteW, 3.0f, 6.0f);
        if (! (std::abs (x - noteX) <= tol))
            return false;
        const auto place = placeNote (n);
        if (n.PP.empty())
            return y >= place.top && y <= place.top + place.rowH;
        // A bent note is grabbed at the height where its curve starts, not at its row.
        return std::abs (y - curveYAt (place, n.getPitchOffsetAtTime (n.start))) <= place.rowH / 2.0f;
    };
    const auto window = beatWindow (x, 6.0f);
    const bool anyChosen = focusedNoteId >= 0 || ! selectedNoteIds.empty();
    int found = -1;
    // Focused and selected notes get the first pass, so their edge wins over an unselected
    // neighbour's even if that comes earlier in the cache. With nothing chosen the first pass is
    // skipped and the second takes every note.
    for (const bool chosen : { true, false })
        if (found < 0 && (chosen ? anyChosen : true))
            visitNotesNear (noteCache, hits.noteSpans, window, [&] (const NoteData& n) {
                if ((anyChosen && isFocusedOrSelected (n.id) != chosen) || ! passes (n))
                    return false;
                found = n.id;
                return true;
            });
    return found;
}

bool PianoRollEditor::isNoteAtPitchAndBeat (double pitch, double beat) const
{
    // The height of one grid row in semitones: 24 divisions give 0.5. A note matches within half a
    // row less a tiny amount, so a pitch exactly midway between two rows belongs to neither.
    const double step = edoDivisions < 2 || edoDivisions == 12 ? 1.0 : 12.0 / edoDivisions;
    // The end beat is exclusive, so of two notes that meet only the later one covers the shared
    // beat. A note whose curve is more than a semitone away from its own pitch at this beat does
    // not count.
    for (const auto& n : noteCache)
        if (! n.ghosted && std::abs (n.getExactPitch() - pitch) <= step / 2.0 - 0.000001 && n.start <= beat
            && beat < n.start + n.len && (n.PP.empty() || std::abs (n.getPitchOffsetAtTime (beat)) <= 1.0))
            return true;
    return false;
}

// ---- pitch points, handles and segments -----------------------------------------------------

RollHit PianoRollEditor::findPitchPointAt (float x, float y) const
{
    const float ppb = getPixelsPerBeat();
    const float minRadius = 5.0f * uiScale();
    // 12 px is the largest radius a point can have below; a smaller margin would lose points at
    // the very ends of a note.
    const auto window = beatWindow (x, 12.0f);
    const bool anyChosen = focusedNoteId >= 0 || ! selectedNoteIds.empty();
    RollHit found = kNoHit;
    for (const bool chosen : { true, false })
    {
        if ((chosen && ! anyChosen) || found != kNoHit)
            continue;
        visitNotesNear (noteCache, hits.noteSpans, window, [&] (const NoteData& n) {
            if (n.ghosted || n.PP.empty() || (anyChosen && isFocusedOrSelected (n.id) != chosen))
                return false;
            const float noteX = beatToX (n.start), noteW = ppb * static_cast<float> (n.len);
            if (! (x >= noteX - 12.0f && x <= noteX + noteW + 12.0f))
                return false;
            // Where a chosen note's LFO tag covers its points, the tag wins. The second pass needs
            // no such test when something is chosen, since unchosen notes have no tag box.
            if (chosen && inLfoTagHitBox (n, x, y))
                return false;
            double a = 0.0, b = 0.0;
            const bool generator = lfoGeneratorHiddenSpan (n, a, b);
            const int count = static_cast<int> (n.PP.size());
            // Steps over the points the open generator hides. They can't be hit, and they don't
            // count as neighbours either, so the shown points beside them keep their full radius.
            const auto nextShown = [&] (int j) {
                while (j < count && generator && n.PP[static_cast<size_t> (j)].t > a && n.PP[static_cast<size_t> (j)].t < b)
                    ++j;
                return j;
            };
            const auto place = placeNote (n);
            int j = nextShown (0);
            auto at = j < count ? pitchPointPosition (n, place, j) : juce::Point<float>();
            juce::Point<float> previous;
            bool hasPrevious = false;
            while (j < count)
            {
                const int k = nextShown (j + 1);
                const auto next = k < count ? pitchPointPosition (n, place, k) : juce::Point<float>();
                float d = std::numeric_limits<float>::infinity();
                if (hasPrevious)
                    d = at.getDistanceFrom (previous);
                if (k < count)
                    d = std::min (d, at.getDistanceFrom (next));
                // The radius is 40 % of the way to the nearest shown neighbour, so that close
                // points don't cover each other, within minRadius and 12 px. Neighbours 20 px away
                // give 8; at 5 px the result of 2 is raised to minRadius; a lone point gets 12.
                const float radius = std::isinf (d) ? 12.0f : std::min (12.0f, std::max (0.4f * d, minRadius));
                if (distance (at, x, y) < radius)
                {
                    found = { n.id, j };
                    return true;
                }
                // The positions move along by one, so each shown point is placed once although it
                // is also measured as a neighbour.
                previous = at;
                hasPrevious = true;
                at = next;
                j = k;
            }
            return false;
        });
    }
    return found;
}

int PianoRollEditor::hitTestPitchHandle (int noteId, float x, float y, bool& inHandle) const
{
    const auto* note = findCachedNote (noteId);
    if (note == nullptr)
        return -1;
    const auto place = placeNote (*note);
    const auto& hovered = pointMarks.hoveredSegment;
    for (int i = 0; i < static_cast<int> (note->PP.size()); ++i)
    {
        const auto& p = note->PP[static_cast<size_t> (i)];
        if (! p.hasHandles())
            continue;
        // Only handles of a selected point, of the two ends of the hovered segment, or of the
        // point being dragged can be hit. The others must be left out, or a press would grab them
        // unseen.
        const bool shown = selectedPoints.count ({ noteId, i }) > 0
                           || (hovered.first == noteId && (i == hovered.second || i == hovered.second + 1))
                           || (noteId == focusedNoteId && pointMarks.pointDragActive && pointMarks.pointDragAnchor == i);
        if (! shown)
            continue;
        const auto at = pitchPointPosition (*note, place, i);
        // A handle with both offsets zero lies on the point itself and would take the presses
        // meant for the point.
        const auto handleHit = [&] (double hx, double hy) {
            return (hx != 0.0 || hy != 0.0)
                   && distance (pitchHandlePosition (at, place, hx, hy), x, y) < 11.0f;
        };
        // The hix/hiy handle is tried first and so wins where the two overlap. inHandle is written
        // only on a hit.
        if (handleHit (p.hix, p.hiy))
        {
            inHandle = true;
            return i;
        }
        if (handleHit (p.hox, p.hoy))
        {
            inHandle = false;
            return i;
        }
    }
    return -1;
}

RollHit PianoRollEditor::hitTestPitchSegment (float x, float y) const
{
    const float ppb = getPixelsPerBeat();
    // The reach in pixels doubles as the first value to beat. The comparison is strict, so at
    // equal distance the earlier note or segment stays.
    float best = 12.0f;
    RollHit result = kNoHit;
    visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 2.0f), [&] (const NoteData& n) {
        if (n.ghosted || n.PP.size() < 2)
            return false;
        const float noteX = beatToX (n.start), noteW = ppb * static_cast<float> (n.len);
        if (! (x >= noteX - 2.0f && x <= noteX + noteW + 2.0f) || inLfoTagHitBox (n, x, y))
            return false;
        double a = 0.0, b = 0.0;
        const bool generator = lfoGeneratorHiddenSpan (n, a, b);
        const auto place = placeNote (n);
        for (size_t i = 0; i + 1 < n.PP.size(); ++i)
        {
            const double t0 = n.PP[i].t, t1 = n.PP[i + 1].t;
            // Any segment that reaches into the hidden span is skipped. One that only touches an
            // end of it remains, since the span was drawn in at both ends.
            if (generator && t1 > a && t0 < b)
                continue;
            const juce::Point<float> p0 (noteX + noteW * static_cast<float> (t0), curveYAt (place, n.PP[i].p));
            const juce::Point<float> p1 (noteX + noteW * static_cast<float> (t1), curveYAt (place, n.PP[i + 1].p));
            const float chord = p0.getDistanceFrom (p1);
            // One sample per 4 px of the straight distance, within 40..200: 400 px give 100 steps,
            // 80 px still 40. A chord that is not finite takes 200 directly and never reaches the
            // cast to int, which would be undefined for it.
            const int steps = std::clamp (std::isfinite (chord) ? static_cast<int> (std::floor (chord / 4.0f)) : 200, 40, 200);
            for (int s = 0; s <= steps; ++s)
            {
                // s runs up to and including steps, so both end points of the segment are sampled.
                const double u = t0 + (t1 - t0) * s / steps;
                const float sx = noteX + noteW * static_cast<float> (u);
                const float d = distance ({ sx, curveYAt (place, n.getPitchOffsetAtTime (n.start + n.len * u)) }, x, y);
                if (d < best)
                {
                    best = d;
                    result = { n.id, static_cast<int> (i) };
                }
            }
        }
        return false;
    });
    return result;
}

RollHit PianoRollEditor::hitTestCurveLfoSegment (float x, float y) const
{
    const float ppb = getPixelsPerBeat();
    // Squared pixels, 12 px of reach; comparing squares spares a root for each sample.
    float best = 144.0f;
    RollHit result = kNoHit;
    // Every note near x is weighed (the nearest sample wins), through the packed spans.
    visitNotesNear (noteCache, hits.noteSpans, beatWindow (x, 12.0f), [&] (const NoteData& n) {
        if (n.LFO.empty() || n.PP.size() < 2)
            return false;
        const float noteX = beatToX (n.start), noteW = ppb * static_cast<float> (n.len);
        if (! (x >= noteX - 12.0f && x <= noteX + noteW + 12.0f))
            return false;
        const auto place = placeNote (n);
        // Curves are evaluated only for a pointer within six rows of the note's centre line, which
        // keeps the cost down but also limits how far a strong bend can be followed.
        if (! (std::abs (y - place.centreY) <= 6.0f * place.rowH))
            return false;
        for (const auto& seg : n.LFO)
        {
            // Only an LFO with a non-empty GP counts, and only within 12 px of its own stretch of
            // the note.
            if (seg.GP.empty() || ! (x >= noteX + noteW * static_cast<float> (seg.t0) - 12.0f
                                     && x <= noteX + noteW * static_cast<float> (seg.t1) + 12.0f))
                continue;
            for (size_t i = 0; i + 1 < n.PP.size(); ++i)
            {
                const double t0 = n.PP[i].t, t1 = n.PP[i + 1].t;
                const float x0 = noteX + noteW * static_cast<float> (t0), x1 = noteX + noteW * static_cast<float> (t1);
                // The pitch segment has to overlap the LFO's time range, with 0.01 of slack, and
                // lie near x as well.
                if (! (t1 >= seg.t0 - 0.01 && t0 <= seg.t1 + 0.01) || ! (x >= x0 - 12.0f && x <= x1 + 12.0f))
                    continue;
                // One sample per 8 px, but at least 6 steps: 80 px give 10, 40 px give 5 and so 6.
                // The lower limit also keeps the division by steps below away from zero on
                // segments without width.
                int steps = static_cast<int> (std::floor ((x1 - x0) / 8.0f));
                if (! (steps >= 7))
                    steps = 6;
                for (int s = 0; s <= steps; ++s)
                {
                    const double u = t0 + (t1 - t0) * s / steps;
                    const float dx = noteX + noteW * static_cast<float> (u) - x;
                    const float dy = curveYAt (place, evaluatePitchCurve (n.PP, u)) - y;
                    const float dSq = dx * dx + dy * dy;
                    if (dSq < best)
                    {
                        best = dSq;
                        // The index is that of the pitch segment the sample lies on, not the LFO's
                        // place in n.LFO.
                        result = { n.id, static_cast<int> (i) };
                    }
                }
            }
        }
        return false;
    });
    return result;
}

// ---- badges and LFO tags ----------------------------------------------------------------------

int PianoRollEditor::hitTestNoteBadge (float x, float y) const
{
    const float ppb = getPixelsPerBeat();
    // Below 8 px per beat no badge can be hit.
    if (! (ppb >= 8.0f))
        return -1;
    // A hit needs a note start 4..24 px right of the mouse, hence a window centred 14 px to the
    // right with 10 px either side.
    const auto window = beatWindow (x + 14.0f, 10.0f);  // the badge lies 4..24 px left of the start
    int found = -1;
    visitNotesNear (noteCache, hits.noteSpans, window, [&] (const NoteData& n) {
        // The window lets through every note that overlaps it, so a long note running past would
        // pass; here the start itself must lie inside.
        if (n.ghosted || n.sgrp <= 0 || n.start > window.hi || n.start < window.lo)
            return false;
        const float noteX = beatToX (n.start);
        if (! (x >= noteX - 24.0f && x < noteX - 4.0f))
            return false;
        const auto place = placeNote (n);
        // The badge stands at the height of the first pitch point, so it follows a note that
        // begins bent.
        const float c = n.PP.empty() ? place.centreY : curveYAt (place, n.PP.front().p);
        if (! rectHolds ({ noteX - 24.0f, c - 10.0f, 20.0f, 20.0f }, x, y))
            return false;
        found = n.id;
        return true;
    });
    return found;
}

bool PianoRollEditor::getNoteLfoTagRect (const NoteData& note, juce::Rectangle<float>& tag, juce::Rectangle<float>& hitBox) const
{
    if (! isFocusedOrSelected (note.id))
        return false;
    // An empty square means the note has no tag; tag and hitBox are then left unset, and callers
    // must check the result first.
    const auto square = getLfoTagSquare (note);
    if (square.isEmpty())
        return false;
    tag = square;
    // Padding that brings the box to 28 px in height, and never less than 4 px: a 16 px square
    // gets 6 above and below, one of 20 px or more gets 4. On the left the box grows by only 1 px.
    const float g = std::max ((28.0f - square.getWidth()) / 2.0f, 4.0f);
    hitBox = { square.getX() - 1.0f, square.getY() - g, square.getWidth() + 1.0f + g, square.getHeight() + 2.0f * g };
    return true;
}

int PianoRollEditor::hitTestNoteLfoTag (float x, float y) const
{
    // Only focused or selected notes have a tag, so without either the walk over the whole cache
    // is spared.
    if (focusedNoteId < 0 && selectedNoteIds.empty())
        return -1;
    for (const auto& n : noteCache)
        if (inLfoTagHitBox (n, x, y))
            return n.id;
    return -1;
}

} // namespace tq
