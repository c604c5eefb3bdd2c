// Edits of whole notes by id: setters, length and time-range changes that keep curves at
// their absolute times, pitch clamping and rebasing, groups, and batch replacement.

#include "model/NoteSequence.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <unordered_map>

namespace tq
{

namespace
{

// Lower bound in beats for the length setters; it keeps new lengths above zero, so the ratios
// below never divide by zero.
constexpr double kShortestNote = 1.0 / 64.0;
constexpr double kNoRescaleBelow = 0.0001;
constexpr double kSameLength = 1e-9;
constexpr double kAtStart = 1e-6;
constexpr double kAtEnd = 0.999999;

double clamp01(double x) noexcept
{
    return std::clamp(x, 0.0, 1.0);
}

// Maps every point's time through `map` and scales its horizontal handle parts.
template <typename Points, typename Map>
void remapPointTimes(Points& points, Map&& map, double handleFactor)
{
    for (auto& pt : points)
    {
        pt.t = map(pt.t);
        // Handles are distances in note fractions, so they take the ratio alone, without the
        // shift. They are not clamped, and their vertical parts stay as they are.
        pt.hix *= handleFactor;
        pt.hox *= handleFactor;
    }
}

// True when a region of this type touches the given edge. captureEdges then counts no points
// there, so the later restore leaves them where the remap put them.
bool hasExprRegionReaching(const NoteData& note, int type, bool atStart) noexcept
{
    for (const auto& r : note.ExprLFO)
    {
        if (r.type != type)
            continue;
        if (atStart ? r.t0 <= kAtStart : r.t1 >= kAtEnd)
            return true;
    }
    return false;
}

// Counts the points to pin again after a remap: times 0, 0, 0.4, 1 give lead 2 and trail 1.
void captureEdges(const NoteData& note, int type, int& lead, int& trail) noexcept
{
    lead = trail = 0;
    const CCPointList& list = note.expressionList(type);
    if (list.size() <= 1)
        return;

    if (!hasExprRegionReaching(note, type, true))
        for (std::size_t i = 0; i < list.size() && list[i].t <= kAtStart; ++i)
            ++lead;

    if (!hasExprRegionReaching(note, type, false))
        for (std::size_t i = list.size(); i > 0 && list[i - 1].t >= kAtEnd; --i)
            ++trail;
}

// Doubling a note's length maps its last point from 1 to 0.5; this puts it back on 1, so the curve
// still reaches the end. Counts are capped by the current size, because the list may have been
// reset to two points since the capture.
void restoreEdges(CCPointList& list, int lead, int trail) noexcept
{
    if (list.size() <= 1)
        return;
    const auto size = static_cast<int>(list.size());
    for (int i = 0; i < std::min(lead, size); ++i)
        list[static_cast<std::size_t>(i)].t = 0.0;
    for (int i = 0; i < std::min(trail, size); ++i)
        list[static_cast<std::size_t>(size - 1 - i)].t = 1.0;
}

void resetExpressionList(CCPointList& list, double value)
{
    list.clear();
    CCPoint first;
    first.v = value;
    CCPoint last;
    last.t = 1.0;
    last.v = value;
    list.push_back(first);
    list.push_back(last);
}

// Shifts the pitch curve and the pitch-LFO values down by d semitones.
void lowerPitchCurve(NoteData& n, double d) noexcept
{
    // Raising the note number by d and lowering the curve by the same d keeps the resulting pitch.
    // The regions hold values on the same scale, so they must shift too. A negative d raises the
    // curve.
    for (auto& pt : n.PP)
        pt.p -= d;
    for (auto& r : n.LFO)
    {
        r.p0 -= d;
        r.p1 -= d;
        for (auto& g : r.GP)
            g.v -= d;
    }
}

// Maps the ends of every pitch-LFO and expression-LFO region of `n` through `regionMap` and
// their shape points through `pointMap` (handles scaled by `factor`).
template <typename RegionMap, typename PointMap>
void remapRegions(NoteData& n, RegionMap&& regionMap, PointMap&& pointMap, double factor)
{
    for (auto& r : n.LFO)
    {
        r.t0 = regionMap(r.t0);
        r.t1 = regionMap(r.t1);
        remapPointTimes(r.GP, pointMap, factor);
    }
    for (auto& r : n.ExprLFO)
    {
        r.t0 = regionMap(r.t0);
        r.t1 = regionMap(r.t1);
        remapPointTimes(r.EAP, pointMap, factor);
    }
}

// Maps every note fraction of `n` (curves, regions, chop range) through `map`; the chop range
// goes through rescaleChopRange with the same offset and factor.
template <typename Map>
void remapNoteFractions(NoteData& n, Map&& map, double chopOffset, double factor)
{
    rescaleChopRange(n, chopOffset, factor);
    remapPointTimes(n.PP, map, factor);
    remapPointTimes(n.PressP, map, factor);
    remapPointTimes(n.SlideP, map, factor);
    remapPointTimes(n.PanP, map, factor);
    remapRegions(n, map, map, factor);
}

}  // namespace

// ---- Functions on one note ----

ExpressionEdgeState captureExpressionEdgeState(const NoteData& note) noexcept
{
    ExpressionEdgeState s;
    captureEdges(note, 0, s.pressureLead, s.pressureTrail);
    captureEdges(note, 1, s.slideLead, s.slideTrail);
    captureEdges(note, 2, s.panLead, s.panTrail);
    return s;
}

void restoreExpressionEdgeState(NoteData& note, const ExpressionEdgeState& state) noexcept
{
    restoreEdges(note.PressP, state.pressureLead, state.pressureTrail);
    restoreEdges(note.SlideP, state.slideLead, state.slideTrail);
    restoreEdges(note.PanP, state.panLead, state.panTrail);
}

void rescaleChopRange(NoteData& note, double offset, double factor) noexcept
{
    auto& c = note.chopSettings;
    if (!note.chop || c.ra0 >= 0 || c.ra1 >= 0)
        return;
    // Trimming the first quarter of a note means offset 0.25 and factor 4/3: a range of 0.25 to
    // 0.625 becomes 0 to 0.5. What falls outside the note collapses onto its edge.
    c.rs = clamp01((c.rs - offset) * factor);
    c.re = clamp01((c.re - offset) * factor);
}

// ---- Simple setters ----

void NoteSequence::setNoteGhostById(int id, bool ghosted)
{
    editNote(id, [&](NoteData& n) { n.ghosted = ghosted; return true; });
}

void NoteSequence::setNoteOutputChannel(int id, int channel)
{
    editNote(id, [&](NoteData& n) { n.och = std::clamp(channel, 0, 15); return true; });
}

void NoteSequence::setNoteFinePitch(int id, double semitones)
{
    editNote(id, [&](NoteData& n) { n.mp = std::clamp(semitones, -0.5, 0.5); return true; });
}

void NoteSequence::setNoteReleaseVelocity(int id, int velocity)
{
    editNote(id, [&](NoteData& n) { n.relVel = std::clamp(velocity, 0, 127); return true; });
}

// Writes the length alone. Points are fractions of the note, so one at 0.5 of a 2-beat note moves
// from beat 1 to beat 2 when the length becomes 4. setNoteLengthById keeps it at beat 1 instead.
void NoteSequence::setNoteLength(int id, double beats)
{
    editNote(id, [&](NoteData& n) { n.len = std::max(beats, kShortestNote); return true; });
}

void NoteSequence::setNoteColours(int id, Argb colA, Argb colB)
{
    editNote(id, [&](NoteData& n) {
        n.customCol = true;
        n.colA = colA;
        n.colB = colB;
        n.desDef = false;
        return true;
    });
}

void NoteSequence::clearNoteColours(int id)
{
    editNote(id, [](NoteData& n) {
        n.customCol = false;
        n.desDef = false;
        return true;
    });
}

void NoteSequence::setNoteDesignDefault(int id, bool value)
{
    editNote(id, [&](NoteData& n) { n.desDef = value; return true; });
}

void NoteSequence::setNoteExprColour(int id, int mode, int gradient)
{
    editNote(id, [&](NoteData& n) {
        n.exprCol = mode;
        n.exprGrad = gradient;
        return true;
    });
}

void NoteSequence::setNoteExprCCLane(int id, int laneId)
{
    editNote(id, [&](NoteData& n) { n.exprCCLane = laneId; return true; });
}

void NoteSequence::setNoteGradientStops(int id, const std::vector<GradientStop>& stops)
{
    editNote(id, [&](NoteData& n) {
        n.ExprGS = stops;
        n.exprGrad = -1;
        return true;
    });
}

void NoteSequence::setNoteLineWidth(int id, float width)
{
    editNote(id, [&](NoteData& n) { n.lineW = width; return true; });
}

void NoteSequence::setNotePointColour(int id, Argb colour)
{
    editNote(id, [&](NoteData& n) {
        n.ptColSet = true;
        n.ptCol = colour;
        return true;
    });
}

void NoteSequence::clearNotePointColour(int id)
{
    editNote(id, [](NoteData& n) { n.ptColSet = false; return true; });
}

void NoteSequence::replaceNote(int id, const NoteData& note)
{
    editNote(id, [&](NoteData& n) {
        n = note;
        n.id = id;
        return true;
    });
}

void NoteSequence::replaceNotesById(const std::vector<NoteData>& replacements)
{
    if (replacements.empty())
        return;
    std::unordered_map<int, const NoteData*> byId;
    byId.reserve(replacements.size());
    for (const auto& n : replacements)
        byId[n.id] = &n;  // the last of one id wins, as when written one after another

    std::lock_guard<std::mutex> lock(mutex);
    bool any = false;
    for (size_t i = 0; i < notes.size() && ! byId.empty(); ++i)
    {
        const auto it = byId.find(notes[i].id);
        if (it == byId.end())
            continue;
        // edit() makes a private copy of the note, so it is called only for a match; notes passed
        // over stay shared with snapshots and undo entries.
        auto& n = notes.edit(i);
        n = *it->second;
        n.id = it->first;
        byId.erase(it);  // only the first note of an id, as a lookup by id finds
        any = true;
    }
    if (any)
        commitEdit();
}

void NoteSequence::removeNoteById(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    notes.removeIf([id](const NoteData& n) { return n.id == id; });
    commitEdit();
}

// The set is the complete solo state: notes not named in it lose the flag, and an empty set clears
// them all.
void NoteSequence::setSoloNotes(const std::set<int>& ids)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const bool solo = ids.count(notes[i].id) != 0;
        if (notes[i].solo != solo)
            notes.edit(i).solo = solo;
    }
    commitEdit();
}

void NoteSequence::clearNoteChop(int id)
{
    editNote(id, [](NoteData& n) {
        n.chop = false;
        n.chopSettings = NoteChop {};
        return true;
    });
}

// ---- Length and time range ----

void NoteSequence::setNoteLengthById(int id, double beats)
{
    editNote(id, [beats](NoteData& n) {
        const double oldLen = n.len;
        const ExpressionEdgeState edges = captureExpressionEdgeState(n);
        const double newLen = std::max(beats, kShortestNote);

        if (oldLen > kNoRescaleBelow)
        {
            const double r = oldLen / newLen;
            // The start is fixed, so only the length ratio counts. Going from 4 beats to 2, a
            // point at 0.25 moves to 0.5 and is still on beat 1, while one at 0.75 lies past the
            // new end and is clamped to 1.
            const auto map = [oldLen, newLen](double x) { return clamp01(x * oldLen / newLen); };
            const auto scale = [r](double x) { return clamp01(x * r); };

            rescaleChopRange(n, 0.0, r);
            remapPointTimes(n.PP, map, r);

            // Where prEd, slEd or paEd is off, the list is not remapped but rebuilt as two points
            // of equal value: 1.0 for pressure, 0.5 for slide and pan.
            if (n.prEd)
                remapPointTimes(n.PressP, map, r);
            else
                resetExpressionList(n.PressP, 1.0);
            if (n.slEd)
                remapPointTimes(n.SlideP, map, r);
            else
                resetExpressionList(n.SlideP, 0.5);
            if (n.paEd)
                remapPointTimes(n.PanP, map, r);
            else
                resetExpressionList(n.PanP, 0.5);

            remapRegions(n, scale, map, r);
        }

        // Must follow the remaps: done earlier, they would move the pinned points off the edges
        // again.
        restoreExpressionEdgeState(n, edges);
        n.syncAnchoredRegions();
        n.len = newLen;
        return true;
    });
}

void NoteSequence::setNoteTimeRange(int id, double start, double beats)
{
    editNote(id, [start, beats](NoteData& n) {
        const double s0 = n.start;
        const double L0 = n.len;
        const ExpressionEdgeState edges = captureExpressionEdgeState(n);
        const double L = std::max(beats, kShortestNote);
        const double S = std::max(start, 0.0);

        // With an unchanged length this is a plain move: points and regions are fractions of the
        // note, so they travel with it untouched.
        if (std::abs(L - L0) >= kSameLength)
        {
            if (L0 > kNoRescaleBelow && L > kNoRescaleBelow)
            {
                const double e = L0 / L;
                // L0 * x + s0 is a point's absolute beat, read against the new start and length.
                // Dragging the start of a 4-beat note from beat 4 to 2 gives L = 6: x = 0.5 is
                // beat 6 and becomes (2 + 4 - 2) / 6 = 0.667, again beat 6.
                const auto map = [=](double x) { return clamp01((L0 * x + s0 - S) / L); };
                // The chop range takes the same mapping as offset and factor: in that example the
                // offset is (2 - 4) / 4 = -0.5, and (0.5 + 0.5) * 4 / 6 is 0.667 as well.
                remapNoteFractions(n, map, (S - s0) / L0, e);
            }
            restoreExpressionEdgeState(n, edges);
            n.syncAnchoredRegions();
        }

        n.start = S;
        n.len = L;
        return true;
    });
}

// ---- Pitch ----

void NoteSequence::setNotePitchAndStartById(int id, int pitch, double start)
{
    editNote(id, [pitch, start](NoteData& n) {
        double lo = 0.0;
        double hi = 0.0;
        for (const auto& pt : std::as_const(n.PP))
        {
            lo = std::min(lo, pt.p);
            hi = std::max(hi, pt.p);
        }
        // These limits keep the whole curve within 0 to 127. Points from -3.5 to 10 give a = 4 and
        // b = 117, so a requested pitch of 2 becomes 4.
        const int a = static_cast<int>(std::clamp(std::ceil(-lo), 0.0, 127.0));
        const int b = static_cast<int>(std::clamp(std::floor(127.0 - hi), 0.0, 127.0));
        // A curve spanning more than 127 semitones can make a larger than b, and std::clamp needs
        // ordered bounds, hence the min and max.
        n.nn = std::clamp(std::clamp(pitch, 0, 127), std::min(a, b), std::max(a, b));
        n.start = std::max(start, 0.0);
        return true;
    });
}

bool NoteSequence::rebaseNotePitchOnCurveStart(int id)
{
    bool rebased = false;
    editNote(id, [&rebased](NoteData& n) {
        if (n.PP.empty())
            return false;
        // Whole semitones move into the note number and the rest stays in the curve: note 60 with
        // a curve starting at 2.4 becomes 62 starting at 0.4. A result outside 0 to 127 cancels
        // the change, and the negated test below also rejects NaN.
        const double k = std::round(evaluatePitchCurve(n.PP, 0.0));
        if (k == 0.0 || !(n.nn + k >= 0.0 && n.nn + k <= 127.0))
            return false;
        n.nn += static_cast<int>(k);
        lowerPitchCurve(n, k);
        rebased = true;
        return true;
    });
    return rebased;
}

void NoteSequence::rebaseNotePitchOnFirstPoint(int id)
{
    editNote(id, [](NoteData& n) {
        if (n.PP.empty())
            return false;
        const double k = std::round(n.PP.front().p);
        if (k == 0.0 || !std::isfinite(k))
            return false;
        // Unlike in rebaseNotePitchOnCurveStart, the target is clamped, and the curve drops by the
        // distance really moved: note 120 with a first point at 10 goes to 127, so d is 7 and the
        // point ends at 3.
        const int target = static_cast<int>(std::clamp(n.nn + k, 0.0, 127.0));
        if (target == n.nn)
            return false;
        const int d = target - n.nn;
        n.nn = target;
        lowerPitchCurve(n, d);
        return true;
    });
}

// ---- Groups ----

int NoteSequence::ensureNoteGroup(int id)
{
    // Stays 0 when no note has the id, since editNote then skips the lambda.
    int group = 0;
    editNote(id, [&](NoteData& n) {
        if (n.sgrp <= 0)
            n.sgrp = nextGroupId++;
        group = n.sgrp;
        return true;
    });
    return group;
}

bool NoteSequence::dissolveSingleGroups()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Counting needs its own pass: whether a note is alone in its group is known only after all
    // were seen.
    std::map<int, int> members;
    for (const auto& n : notes)
        if (n.sgrp > 0)
            ++members[n.sgrp];
    if (members.empty())
        return false;

    bool changed = false;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (notes[i].sgrp > 0 && members[notes[i].sgrp] == 1)
        {
            notes.edit(i).sgrp = 0;
            changed = true;
        }
    }
    if (changed)
        commitEdit();
    return changed;
}

// Members take the source's length, curves, regions and chop settings but keep their own pitch and
// start. An unknown id or a source without a group changes nothing.
void NoteSequence::copyShapeToGroup(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    const int sourceIndex = findNoteIndexLocked(id);
    if (sourceIndex < 0 || notes[static_cast<size_t>(sourceIndex)].sgrp <= 0)
        return;

    // Copied first: assigning to other notes of the list must not read a half-changed source.
    const NoteData shape = notes[static_cast<size_t>(sourceIndex)];
    bool changed = false;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (notes[i].sgrp != shape.sgrp || notes[i].id == shape.id)
            continue;
        auto& n = notes.edit(i);
        n.len = shape.len;
        n.PP = shape.PP;
        n.PressP = shape.PressP;
        n.SlideP = shape.SlideP;
        n.PanP = shape.PanP;
        n.prEd = shape.prEd;
        n.slEd = shape.slEd;
        n.paEd = shape.paEd;
        n.LFO = shape.LFO;
        n.ExprLFO = shape.ExprLFO;
        n.chop = shape.chop;
        n.chopSettings = shape.chopSettings;
        changed = true;
    }
    if (changed)
        commitEdit();
}

// ---- Batch replacement ----

std::set<int> NoteSequence::replaceNotes(const std::set<int>& remove, NoteList& added)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Removal runs before the append, so the new notes are not tested against the set. Both steps
    // share one commitEdit(), so no snapshot is published between them.
    notes.removeIf([&remove](const NoteData& n) { return remove.count(n.id) != 0; });

    std::set<int> ids;
    for (auto& n : added)
    {
        // The id and default points are set before the copy into the list, so `added` and the
        // sequence end up with the same notes.
        n.id = nextNoteId++;
        n.ensureDefaultPressurePoints();
        n.ensureDefaultSlidePoints();
        n.ensureDefaultPanPoints();
        notes.push_back(n);
        ids.insert(n.id);
    }
    commitEdit();
    return ids;
}

}  // namespace tq
