/*
 * Cuts a note in two so that the halves together keep its shape. Curves and regions lie on a time
 * axis of 0..1 over their note, so cutting at fraction c means giving both halves a point there
 * and stretching what lies on either side to a full 0..1. Modulation regions across the cut also
 * have their depth and speed curves windowed and their one-cycle shape rotated, so that the right
 * half continues at the phase the left one reached. Anchors are resolved last, as they are indices
 * into the new curves.
 */
#include "files/NoteSplit.h"

#include "model/CurveEval.h"
#include "model/NoteSequence.h"
#include "voice/engine/CurvePointAccess.h"
#include "voice/engine/CurvePoints.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tq
{
namespace
{

using curvepoint::clamp;

// Also right below zero: -0.25 gives 0.75, the same place in the cycle.
double frac(double v) noexcept { return v - std::floor(v); }

// The index of the point at x, inserted with the curve's shape kept where possible, else as a
// plain point at its sorted place.
template <typename List>
std::size_t placePointAt(List& points, double x)
{
    const int at = CurvePoints::splitAt(points, x);
    if (at >= 0)
        return static_cast<std::size_t>(at);
    typename List::value_type plain {};
    plain.t = x;
    // The new point goes before the first later one, so the list stays sorted. The index is worked
    // out before the insertion, which invalidates the iterator.
    const auto it = std::find_if(points.begin(), points.end(), [x](const auto& q) { return q.t > x; });
    const auto index = it - points.begin();
    points.insert(it, plain);
    return static_cast<std::size_t>(index);
}

void clearOrigin(PitchPoint& p) noexcept { p.org = 0; }
void clearOrigin(CCPoint&) noexcept {}

// Works for pitch and expression curves alike. The cut must lie strictly between 0 and 1, as both
// c and 1 - c are divided by; an empty curve gives two empty halves.
template <typename List>
void splitCurve(const List& points, double c, double valueAtCut, List& left, List& right)
{
    left.clear();
    right.clear();
    if (points.empty())
        return;

    List work = points;
    const std::size_t at = placePointAt(work, c);
    auto cut = work[at];
    // Both halves get the value passed in for the cut, so they meet at the same height even if the
    // inserted point had another.
    curvepoint::setValue(cut, valueAtCut);
    clearOrigin(cut);

    // With c = 0.25 the factors are 4 and about 1.33: a point at 0.125 lands at 0.5 on the left,
    // and one at 0.5 lands at about 0.33 on the right.
    const double toLeft = 1.0 / c, toRight = 1.0 / (1.0 - c);
    for (std::size_t i = 0; i < work.size(); ++i)
    {
        if (i == at)
            continue;
        auto q = work[i];
        // Points within 0.001 of the cut fall in neither branch, as the cut point replaces them.
        // Handle widths scale with time; handle heights are values and stay.
        if (q.t < c - 0.001)
        {
            q.t *= toLeft;
            q.hix *= toLeft;
            q.hox *= toLeft;
            left.push_back(q);
        }
        else if (q.t > c + 0.001)
        {
            q.t = (q.t - c) * toRight;
            q.hix *= toRight;
            q.hox *= toRight;
            right.push_back(q);
        }
    }

    // The left half ends in the cut point with its incoming handle, and the right half begins with
    // its outgoing one. The handle that would reach out of the half is zeroed.
    auto closing = cut;
    closing.t = 1.0;
    closing.hix *= toLeft;
    curvepoint::zeroOut(closing);
    left.push_back(closing);

    auto opening = cut;
    opening.t = 0.0;
    curvepoint::zeroIn(opening);
    opening.hox *= toRight;
    right.insert(right.begin(), opening);
}

// Integral of the speed curve over 0..f, each speed clamped to 0.01..4.
double speedIntegral(const CCPointList& speed, double f)
{
    // Without a speed curve the speed is 1, so the integral is f itself.
    if (speed.empty())
        return f;
    // Midpoint sums over steps of at most 1/2048. For f = 0.5 that is 1024 steps, and a constant
    // speed of 2 gives 1.0. At f = 0 the minimum of one step avoids a division by zero.
    const int n = std::max(1, static_cast<int>(std::ceil(f * 2048.0)));
    const double step = f / n;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += step * clamp(evaluatePointCurveClamped(speed, step * (i + 0.5)), 0.01, 4.0);
    return sum;
}

void addShapePoint(CCPointList& shape, double phase)
{
    // A phase this close to either end of the cycle needs no point of its own.
    if (phase > 0.001 && phase < 0.999)
        CurvePoints::splitAt(shape, phase);
}

// What the pitch and expression regions share: times, cycle counts, the depth and speed windows
// and the one-cycle shape. Returns nothing; the parts come back through the references.
struct RegionCut
{
    double f = 0.0;           // fraction of the region before the cut
    double cycles = 0.0;      // phase advance per unit of integrated speed
    double phase = 0.0;       // start phase
    double span = 0.0;        // total phase advance
    double phaseAtCut = 0.0;  // cycles x integrated speed up to the cut
};

// Expects a region that spans the cut and returns the phases its callers need to fit the shapes.
template <typename Region>
RegionCut cutRegionTimes(const Region& r, Region& left, Region& right, double c, int speedMode,
                         const CCPointList& speed)
{
    RegionCut cut;
    cut.f = clamp((c - r.t0) / std::max(r.t1 - r.t0, 1e-9), 0.0, 1.0);
    const SpeedIntegration s = integrateSpeedCurve(r.cy, speedMode, speed);
    cut.cycles = s.baseCycles;
    cut.phase = s.phasePad;
    cut.span = s.effectiveCycles;
    cut.phaseAtCut = cut.cycles * speedIntegral(speed, cut.f);

    left = r;
    right = r;
    // A region over 0.2..0.8 cut at 0.5 becomes 0.4..1 on the left and 0..0.6 on the right.
    left.t0 = r.t0 / c;
    left.t1 = 1.0;
    right.t0 = 0.0;
    right.t1 = (r.t1 - c) / (1.0 - c);
    left.xe = right.xe = true;
    // The cycles are shared by time, not by integrated speed, because each half also keeps its
    // window of the speed curve. Stretching that window to 0..1 divides its integral by f on the
    // left, and the factor f here makes up for it, so the left half still reaches the same phase.
    left.cy = cut.cycles * cut.f;
    right.cy = cut.cycles * (1.0 - cut.f);
    return cut;
}

// Sorts regions to the side they lie on and calls split for those across the cut. At c = 0.5, a
// region over 0.1..0.4 goes left as 0.2..0.8. The 0.001 margin keeps a region that barely touches
// the cut in one piece.
template <typename Region, typename Split>
void splitRegions(const SharedVector<Region>& regions, double c, SharedVector<Region>& left,
                  SharedVector<Region>& right, Split&& split)
{
    left.clear();
    right.clear();
    for (const auto& r : regions)
    {
        if (r.t1 <= c + 0.001)
        {
            auto q = r;
            q.t0 /= c;
            q.t1 /= c;
            left.push_back(q);
        }
        else if (r.t0 >= c - 0.001)
        {
            auto q = r;
            q.t0 = (r.t0 - c) / (1.0 - c);
            q.t1 = (r.t1 - c) / (1.0 - c);
            right.push_back(q);
        }
        else if (r.t1 - r.t0 > 1e-6)
        {
            auto parts = split(r, c);
            left.push_back(std::move(parts.first));
            right.push_back(std::move(parts.second));
        }
    }
}

}  // namespace

void splitPitchCurveAt(const PitchPointList& points, double c, double valueAtCut, PitchPointList& left,
                       PitchPointList& right)
{
    splitCurve(points, c, valueAtCut, left, right);
}

void splitExpressionCurveAt(const CCPointList& points, double c, double valueAtCut, CCPointList& left,
                            CCPointList& right)
{
    splitCurve(points, c, valueAtCut, left, right);
}

// Stretches the part of a curve between a and b to 0..1. A curve of fewer than two points has no
// shape to cut and comes back as it is, as does one whose window is empty.
CCPointList cutCurveWindow(const CCPointList& points, double a, double b)
{
    if (points.size() < 2 || b - a < 1e-9)
        return points;
    CCPointList work = points;
    placePointAt(work, a);
    placePointAt(work, b);
    const double w = b - a;
    CCPointList kept;
    for (auto q : work)
    {
        // The small tolerance keeps the two border points, which rounding could otherwise put just
        // outside.
        if (q.t < a - 1e-9 || q.t > b + 1e-9)
            continue;
        // For the window 0.25..0.75 a point at 0.5 stays at 0.5, and handle widths double.
        q.t = clamp((q.t - a) / w, 0.0, 1.0);
        q.hix /= w;
        q.hox /= w;
        kept.push_back(q);
    }
    if (kept.size() <= 1)
        return points;
    curvepoint::zeroIn(kept.front());
    curvepoint::zeroOut(kept.back());
    return kept;
}

// Makes a one-cycle shape start at phase x and wrap round. It needs points at both ends of the
// cycle; without them, or with x next to 0 or 1, the shape is returned unchanged.
CCPointList rotateCyclicShape(const CCPointList& points, double x)
{
    if (points.size() < 2 || x < 0.0001 || x > 0.9999 || points.front().t > 1e-6 || points.back().t < 0.999999)
        return points;
    CCPointList work = points;
    if (CurvePoints::splitAt(work, x) < 0)
        return points;

    CCPointList tail, head;
    for (const auto& q : work)
    {
        // The point at x passes both tests on purpose, as it becomes the first and the last point
        // of the result. With x = 0.25, points at 0, 0.25 and 1 give a tail of 0 and 0.75 and a
        // head of 0.75 and 1.
        if (q.t >= x - 1e-9)
        {
            auto m = q;
            m.t = q.t - x;
            tail.push_back(m);
        }
        if (q.t <= x + 1e-9)
        {
            auto m = q;
            m.t = q.t + 1.0 - x;
            head.push_back(m);
        }
    }

    CCPointList out = tail;
    // Here the old end meets the old start. Equal values merge into one point with the incoming
    // handle of the end and the outgoing handle of the start, marked broken because the two need
    // not line up.
    if (std::abs(tail.back().v - head.front().v) <= 1e-6)
    {
        auto joined = head.front();
        joined.hix = tail.back().hix;
        joined.hiy = tail.back().hiy;
        joined.broken = true;
        out.back() = joined;
    }
    else
    {
        // Different values are a jump, kept as two points 0.0001 apart. The lower bound stops the
        // moved point from passing the one before it.
        auto& last = out.back();
        const double floorT = out.size() >= 2 ? out[out.size() - 2].t + 1e-6 : 0.0;
        last.t = std::max(last.t - 0.0001, floorT);
        out.push_back(head.front());
    }
    out.insert(out.end(), head.begin() + 1, head.end());
    // Sets the ends exactly, free of rounding from the shifts.
    out.front().t = 0.0;
    out.back().t = 1.0;
    return out;
}

std::pair<NoteLfo, NoteLfo> splitNoteLfoAt(const NoteLfo& r, double c)
{
    std::pair<NoteLfo, NoteLfo> parts;
    auto& [left, right] = parts;
    const RegionCut cut = cutRegionTimes(r, left, right, c, r.sa, r.EP);
    left.sa = right.sa = 0;

    left.DP = cutCurveWindow(r.DP, 0.0, cut.f);
    right.DP = cutCurveWindow(r.DP, cut.f, 1.0);
    left.EP = cutCurveWindow(r.EP, 0.0, cut.f);
    right.EP = cutCurveWindow(r.EP, cut.f, 1.0);

    // The left shape is rotated to the start phase, and the right one to the phase reached at the
    // cut: a start phase of 0.25 and an advance of 2.5 cycles give 2.75, so the right shape starts
    // at 0.75.
    left.SP = rotateCyclicShape(r.SP, frac(cut.phase));
    addShapePoint(left.SP, frac(cut.phaseAtCut));
    right.SP = rotateCyclicShape(r.SP, frac(cut.phaseAtCut + cut.phase));
    if (r.sa > 0)
        addShapePoint(right.SP, frac(cut.span - cut.phaseAtCut));

    left.GP.clear();
    right.GP.clear();
    return parts;
}

std::pair<ExprLfo, ExprLfo> splitExprLfoAt(const ExprLfo& r, double c)
{
    std::pair<ExprLfo, ExprLfo> parts;
    auto& [left, right] = parts;
    const RegionCut cut = cutRegionTimes(r, left, right, c, 0, r.EEP);

    left.EDP = cutCurveWindow(r.EDP, 0.0, cut.f);
    right.EDP = cutCurveWindow(r.EDP, cut.f, 1.0);
    left.EEP = cutCurveWindow(r.EEP, 0.0, cut.f);
    right.EEP = cutCurveWindow(r.EEP, cut.f, 1.0);

    // No start phase is applied here, so the left half keeps the shape as it is and the right one
    // is rotated by the advance alone.
    left.ESP = r.ESP;
    addShapePoint(left.ESP, frac(cut.phaseAtCut));
    right.ESP = rotateCyclicShape(r.ESP, frac(cut.phaseAtCut));

    left.EAP.clear();
    right.EAP.clear();
    return parts;
}

// Finds the curve points at a region's two ends again after the lists have changed. Regions
// without anchors are left alone.
void resolveExprLfoAnchors(NoteData& note)
{
    auto find = [](const CCPointList& list, double t) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (std::abs(list[i].t - t) <= 0.001)
                return static_cast<int>(i);
        return -1;
    };
    for (auto& r : note.ExprLFO)
    {
        if (r.ai0 < 0 && r.ai1 < 0)
            continue;
        const auto& list = note.expressionList(std::clamp(r.type, 0, 2));
        r.ai0 = find(list, r.t0);
        r.ai1 = find(list, r.t1);
        // Anchors count as a pair in rising order. If either end has no point within 0.001, or
        // both find the same one, the pair is dropped.
        if (r.ai0 < 0 || r.ai0 >= r.ai1)
            r.ai0 = r.ai1 = -1;
    }
}

std::optional<std::pair<NoteData, NoteData>> splitNoteData(const NoteData& note, double x)
{
    const double a = note.start, L = note.len;
    // Both halves must be longer than 0.01, which also keeps c away from 0 and 1 for the divisions
    // that follow. The negation refuses an x that is not a number.
    if (!(x > a + 0.01 && x < a + L - 0.01))
        return std::nullopt;
    const double c = (x - a) / L;

    // Both halves start as full copies, so a field not handled below carries over from the
    // original.
    std::pair<NoteData, NoteData> halves { note, note };
    auto& [left, right] = halves;
    for (auto* h : { &left, &right })
    {
        h->sgrp = 0;
        h->captured = false;
    }
    left.start = a;
    left.len = x - a;
    right.start = x;
    right.len = a + L - x;

    // The height at the cut comes from the uncut curve. The 0.0 for an empty curve goes unused, as
    // the halves are then empty too.
    splitPitchCurveAt(note.PP, c, note.PP.empty() ? 0.0 : evaluatePitchCurve(note.PP, c), left.PP, right.PP);
    for (int type = 0; type < 3; ++type)
    {
        const auto& list = note.expressionList(type);
        splitExpressionCurveAt(list, c, evaluateExpressionCurve(list, c), left.expressionList(type),
                               right.expressionList(type));
    }

    left.chop = right.chop = false;
    if (note.chop)
    {
        const auto& ch = note.chopSettings;
        if (ch.re <= c + 0.001)
        {
            left.chop = true;
            left.chopSettings.rs = ch.rs / c;
            left.chopSettings.re = ch.re / c;
        }
        else if (ch.rs >= c - 0.001)
        {
            right.chop = true;
            right.chopSettings.rs = (ch.rs - c) / (1.0 - c);
            right.chopSettings.re = (ch.re - c) / (1.0 - c);
        }
        else
        {
            // A chop range across the cut stays with the left half, up to its end, and the right
            // half has none.
            left.chop = true;
            left.chopSettings.rs = ch.rs / c;
            left.chopSettings.re = 1.0;
        }
    }

    splitRegions(note.LFO, c, left.LFO, right.LFO, splitNoteLfoAt);
    splitRegions(note.ExprLFO, c, left.ExprLFO, right.ExprLFO, splitExprLfoAt);

    // The override is on the same axis as x, not a fraction, so it needs no scaling: it goes to
    // the half whose side it lies on, and the other half gets -1.
    left.endOverride = note.endOverride > 0.0 && note.endOverride < x ? note.endOverride : -1.0;
    right.endOverride = note.endOverride > x ? note.endOverride : -1.0;
    // The right half starts x - a later, so its origin moves on by that much; a negative origin is
    // left as it is.
    if (note.curveOrigin >= 0.0)
        right.curveOrigin = note.curveOrigin + (x - a);

    for (auto* h : { &left, &right })
    {
        h->resolveLfoAnchors();
        resolveExprLfoAnchors(*h);
    }
    return halves;
}

std::pair<int, int> splitNoteAt(NoteSequence& sequence, int id, double x)
{
    const NoteData* found = sequence.findNote(id);
    if (found == nullptr)
        return { -1, -1 };
    // The halves are copies, made before the sequence is changed, so the found pointer is not
    // needed after that.
    auto halves = splitNoteData(*found, x);
    if (!halves)
        return { -1, -1 };
    NoteList added { std::move(halves->first), std::move(halves->second) };
    sequence.replaceNotes({ id }, added);
    // The ids are read after the replacement, since until then both halves carry the id of the
    // original.
    return { added[0].id, added[1].id };
}

}  // namespace tq
