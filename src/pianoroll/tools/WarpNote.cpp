// One note through the warp mesh: its pitch curve sampled, warped and rebuilt, and every time
// attached to it (expression points, LFO regions, chop, end override, curve origin) carried along.

#include "model/CurveEval.h"
#include "pianoroll/tools/WarpMesh.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// One position on the pitch curve before warping. t runs from 0 to 1 over the note, beat and pitch
// are absolute, and the handles keep the point's own units: time as a fraction of the note length,
// pitch as an offset. A weight of 1 follows the mesh fully, 0 stays put, and a value between
// blends the two. Forced samples survive the refit.
struct WarpSample
{
    double t = 0.0, beat = 0.0, pitch = 0.0;
    double hix = 0.0, hiy = 0.0, hox = 0.0, hoy = 0.0;
    bool broken = false;
    std::uint8_t org = 0;
    bool isPoint = false;
    int pointIndex = -1;
    bool forced = false;
    double weight = 1.0;
    bool hasHandles() const { return hix != 0.0 || hiy != 0.0 || hox != 0.0 || hoy != 0.0; }
};

// Position and handle offsets are both in beats and pitch here; they turn back into fractions of
// the note only when the points are rebuilt, once the new length is known.
struct WarpedSample
{
    double x = 0.0, y = 0.0;
    WarpSample from;
    MeshPoint in, out;  // warped handles as offsets from (x, y)
};

constexpr double kSamplesPerBeat = 16.0;

// The sampling loops start at 1, so n steps give n - 1 inner samples. Half a beat gives 8 steps,
// four beats or more give 64, and a span of zero or less gives no inner samples.
int sampleCount (double span)
{
    const int n = static_cast<int> (std::ceil (span * kSamplesPerBeat));
    return n >= 1 ? std::min (n, 64) : n;
}

// Every position warpNote reads from the mesh goes through here, so cellsRead misses none.
// WarpStepCache redoes a note by these flags; a direct warpPoint call elsewhere would let a note
// keep an outdated result.
MeshPoint warpBeatPitch (const NoteWarpContext& ctx, double beat, double pitch)
{
    const auto& mesh = *ctx.mesh;
    const double u = mesh.toU (beat), v = mesh.toV (pitch);
    if (ctx.cellsRead != nullptr)
        (*ctx.cellsRead)[static_cast<size_t> (mesh.cellIndex (u, v))] = 1;
    return mesh.warpPoint (u, v, ctx.curved);
}

// Lists what has to be warped, in time order: the note's points and, for a refit, evenly spaced
// samples of the curve between them. The result has at least one entry, which warpNote relies on
// when it reads the front and back.
std::vector<WarpSample> samplesOf (const NoteData& note, const std::set<int>* selection, bool refit)
{
    // The same floor as oldLength in the context, so beats computed here and in warpTime agree.
    const double L = std::max (note.len, 1.0e-6);
    const double B = note.nn + note.mp;
    const auto& pts = note.PP;
    std::vector<WarpSample> out;
    const auto curveSample = [&] (double t, bool forced)
    {
        WarpSample s;
        s.t = t;
        s.beat = note.start + t * L;
        s.pitch = B + evaluatePitchCurve (pts, t);
        s.forced = forced;
        return s;
    };

    if (pts.empty())
    {
        out.push_back (curveSample (0.0, true));
        if (refit && selection == nullptr)
            for (int n = sampleCount (L), i = 1; i < n; ++i)
                out.push_back (curveSample (i / static_cast<double> (n), false));
        out.push_back (curveSample (1.0, true));
        return out;
    }

    // Points the refit may not drop: both ends and the anchors of LFO regions and of the chop
    // range. If an anchor were dropped, its region could no longer be bound to points. An unset
    // anchor of -1 falls outside the range check and is ignored.
    std::vector<bool> forcedPoint (pts.size(), false);
    const auto force = [&] (int i)
    {
        if (i >= 0 && i < static_cast<int> (pts.size()))
            forcedPoint[static_cast<size_t> (i)] = true;
    };
    force (0);
    force (static_cast<int> (pts.size()) - 1);
    for (const auto& lfo : note.LFO)
    {
        force (lfo.ai0);
        force (lfo.ai1);
    }
    if (note.chop)
    {
        force (note.chopSettings.ra0);
        force (note.chopSettings.ra1);
    }

    const auto selected = [selection] (int k) { return selection == nullptr || containsPointIndex (selection, k); };
    for (int k = 0; k < static_cast<int> (pts.size()); ++k)
    {
        const auto& pt = pts[static_cast<size_t> (k)];
        WarpSample s;
        s.t = pt.t;
        s.beat = note.start + pt.t * L;
        s.pitch = B + pt.p;
        s.hix = pt.hix;
        s.hiy = pt.hiy;
        s.hox = pt.hox;
        s.hoy = pt.hoy;
        s.broken = pt.broken;
        s.org = pt.org;
        s.isPoint = true;
        s.pointIndex = k;
        // With a selection every existing point is kept, selected or not, so the refit can thin
        // out only the samples added between them.
        s.forced = forcedPoint[static_cast<size_t> (k)] || selection != nullptr;
        s.weight = selected (k) ? 1.0 : 0.0;
        out.push_back (s);

        // A segment with no selected end does not move, so it needs no samples.
        if (! refit || k + 1 >= static_cast<int> (pts.size()) || ! (selected (k) || selected (k + 1)))
            continue;
        const double t0 = pt.t, t1 = pts[static_cast<size_t> (k + 1)].t;
        const int m = sampleCount ((t1 - t0) * L);
        for (int i = 1; i < m; ++i)
        {
            const double a = i / static_cast<double> (m);
            auto c = curveSample (t0 + a * (t1 - t0), false);
            // Smoothstep, so the warp fades in without a kink between a fixed and a selected
            // point. A quarter of the way from fixed to selected the weight is (3 - 0.5) x 0.0625
            // = 0.156; in the other direction it is 0.844.
            const double ease = (3.0 - 2.0 * a) * a * a;
            c.weight = selection == nullptr || (selected (k) && selected (k + 1)) ? 1.0
                       : selected (k + 1)                                           ? ease
                                                                                    : 1.0 - ease;
            out.push_back (c);
        }
    }

    // One point makes no segment, so the loop above added nothing around it. The rest of the note
    // is covered here, or it would shrink to that point's position.
    if (pts.size() == 1 && selection == nullptr)
    {
        if (refit)
        {
            const int c = std::clamp (static_cast<int> (std::ceil (L * kSamplesPerBeat)), 1, 64);
            for (int i = 1; i <= c; ++i)
                out.push_back (curveSample (std::min (i / static_cast<double> (c), 1.0), false));
        }
        else
        {
            // A lone point still spans the note: forced ends on the curve wherever the point is not.
            if (pts[0].t > 0.0)
                out.insert (out.begin(), curveSample (0.0, true));
            if (pts[0].t < 1.0)
                out.push_back (curveSample (1.0, true));
        }
    }

    // Needed for the lone point, whose even samples were appended behind it whatever its time.
    // Being stable, the sort keeps points that share a time in their list order.
    std::stable_sort (out.begin(), out.end(), [] (const auto& a, const auto& b) { return a.t < b.t; });
    return out;
}

// A sample of weight 0 keeps its place without touching the mesh, so it flags no cell and the note
// does not depend on the mesh there.
WarpedSample warpSample (const NoteWarpContext& ctx, const WarpSample& s, double L)
{
    WarpedSample w;
    w.from = s;
    const bool handles = s.isPoint && s.hasHandles();
    if (s.weight <= 0.0)
    {
        w.x = s.beat;
        w.y = s.pitch;
        if (handles)
        {
            w.in = { s.hix * L, s.hiy };
            w.out = { s.hox * L, s.hoy };
        }
        return w;
    }
    // A partial weight moves the sample only part of the way: at 0.25, a sample the mesh would
    // take from beat 4 to beat 6 lands on 4.5.
    auto p = warpBeatPitch (ctx, s.beat, s.pitch);
    if (s.weight < 1.0)
        p = MeshPoint { s.beat, s.pitch } + (p - MeshPoint { s.beat, s.pitch }) * s.weight;
    w.x = p.beat;
    w.y = p.pitch;
    if (handles)
    {
        // The handle's end is warped as a position of its own and then made relative again, so
        // handles turn and stretch with the mesh. Points have a weight of 0 or 1, so the blend
        // above never applies to a sample with handles.
        w.in = warpBeatPitch (ctx, s.beat + s.hix * L, s.pitch + s.hiy) - p;
        w.out = warpBeatPitch (ctx, s.beat + s.hox * L, s.pitch + s.hoy) - p;
    }
    return w;
}

// Anchors translated through the index map (-1 when lost), swapped when the note was mirrored.
std::pair<int, int> translateAnchors (int a0, int a1, const std::map<int, int>& indexMap, bool reversed)
{
    const auto tr = [&indexMap] (int a)
    {
        if (a < 0)
            return -1;
        const auto it = indexMap.find (a);
        return it == indexMap.end() ? -1 : it->second;
    };
    int n0 = tr (a0), n1 = tr (a1);
    // Mirroring reverses the indices: in a note of three points, anchors 0 and 2 map to 2 and 0,
    // and the swap restores 0 and 2.
    if (reversed)
        std::swap (n0, n1);
    return { n0, n1 };
}

// A mirrored mesh can bring the end before the start; the swap keeps a <= b for the regions that
// use it.
void orderedWarp (const NoteWarpContext& ctx, double& a, double& b)
{
    a = ctx.warpTime (a);
    b = ctx.warpTime (b);
    if (a > b)
        std::swap (a, b);
}

} // namespace

// A null set contains nothing here, although a null selection elsewhere means the whole note;
// callers test for null first.
bool containsPointIndex (const std::set<int>* set, int index)
{
    return set != nullptr && index >= 0 && set->count (index) != 0;
}

// Turns a fraction of the old note into a fraction of the new one, so newStart, newLength and
// shift must be set before the call. With a selection the beat itself stays and is only measured
// anew: in a note at beat 4 that grows from 2 to 4 beats with its start unchanged, 0.5 is beat 5
// and becomes 0.25. Times that fall outside the new note are clamped to its ends.
double NoteWarpContext::warpTime (double t) const
{
    double x;
    if (selection != nullptr)
        x = t * oldLength + saved->start;
    else
        x = warpBeatPitch (*this, t * oldLength + saved->start, basePitch).beat + shift;
    return std::clamp ((x - newStart) / newLength, 0.0, 1.0);
}

// Only the times follow the mesh; values stay and handles are zeroed. The sort is needed because a
// mirrored note reverses the times.
void NoteWarpContext::warpExpressionCurve (CCPointList& points, bool edited) const
{
    if (! edited)
        return;
    for (auto& p : points)
    {
        p.t = warpTime (p.t);
        p.hix = p.hiy = p.hox = p.hoy = 0.0;
    }
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.t < b.t; });
}

void selectRefitSamples (const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<bool>& forced,
                         double tolerance, std::vector<bool>& keep)
{
    const size_t n = xs.size();
    keep.assign (n, false);
    if (n == 0)
        return;
    keep.front() = keep.back() = true;
    for (size_t i = 0; i < n && i < forced.size(); ++i)
        if (forced[i])
            keep[i] = true;

    // Works through spans between kept neighbours. Each span is judged by its own two ends alone,
    // so the order of the stack does not change the result, and each split gives shorter spans, so
    // the loop ends.
    std::vector<std::pair<size_t, size_t>> stack;
    size_t last = 0;
    for (size_t i = 1; i < n; ++i)
        if (keep[i])
        {
            stack.emplace_back (last, i);
            last = i;
        }
    while (! stack.empty())
    {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b - a < 2)
            continue;
        const double dx = xs[b] - xs[a];
        size_t worst = a + 1;
        double worstDev = -1.0;
        for (size_t i = a + 1; i < b; ++i)
        {
            // A span of almost no width has no usable slope, so its samples are measured against
            // the left end. Otherwise, with 60, 60.5 and 60 at 0, 0.5 and 1, the middle deviates
            // by 0.5 and is kept at a tolerance of 0.02.
            const double line = dx <= 1.0e-12 ? ys[a] : ys[a] + (ys[b] - ys[a]) * (xs[i] - xs[a]) / dx;
            const double dev = std::abs (ys[i] - line);
            if (dev > worstDev)
            {
                worstDev = dev;
                worst = i;
            }
        }
        if (worstDev > tolerance)
        {
            keep[worst] = true;
            stack.emplace_back (a, worst);
            stack.emplace_back (worst, b);
        }
    }
}

// The order of the stages matters: samples are warped and put in order first, then the new start
// and length are fixed, then the points are rebuilt, and only then can attached times be
// converted, since they need the new bounds and the index map. Fields not assigned below keep the
// saved note's values.
NoteData WarpMesh::warpNote (const NoteData& saved, std::map<int, int>& indexMap,
                            std::vector<std::uint8_t>* cellsRead) const
{
    indexMap.clear();
    // Sized and zeroed for each note, so a caller can pass the same vector again.
    if (cellsRead != nullptr)
        cellsRead->assign (static_cast<size_t> (cellCount()), 0);
    NoteData result = saved;
    const std::set<int>* selection = nullptr;
    if (const auto it = selectedPoints.find (saved.id); it != selectedPoints.end() && ! it->second.empty())
        selection = &it->second;
    const bool refit = curveMode == 1;

    NoteWarpContext ctx;
    ctx.selection = selection;
    ctx.saved = &saved;
    ctx.oldLength = std::max (saved.len, 1.0e-6);
    ctx.mesh = this;
    ctx.basePitch = saved.nn + saved.mp;
    ctx.curved = anyCurved();
    ctx.cellsRead = cellsRead;
    const double L = ctx.oldLength, B = ctx.basePitch;

    const auto samples = samplesOf (saved, selection, refit);
    std::vector<WarpedSample> warped;
    warped.reserve (samples.size());
    for (const auto& s : samples)
        warped.push_back (warpSample (ctx, s, L));

    // order in time
    if (selection == nullptr && warped.size() >= 2 && warped.front().x > warped.back().x)
    {
        // The list is turned round so that x ascends again, and the handles change sides because
        // the one that led into a point now leads out of it.
        ctx.reversed = true;
        std::reverse (warped.begin(), warped.end());
        for (auto& w : warped)
            std::swap (w.in, w.out);
    }
    if (selection != nullptr)
    {
        // Each moving sample is held between its nearest fixed neighbours, 0.001 beats clear of
        // them. With fixed points at 4 and 5, a sample warped to 5.3 goes to 4.999. Fixed samples
        // closer together than 0.002 beats leave no room, and the pass below spaces that stretch.
        std::vector<double> xs;
        xs.reserve (warped.size());
        for (const auto& w : warped)
            xs.push_back (w.x);
        for (size_t i = 0; i < warped.size(); ++i)
        {
            if (warped[i].from.weight <= 0.0)
                continue;
            bool hasLower = false, hasUpper = false;
            double lower = 0.0, upper = 0.0;
            for (size_t k = i; k-- > 0;)
                if (warped[k].from.weight <= 0.0)
                {
                    lower = xs[k] + 0.001;
                    hasLower = true;
                    break;
                }
            for (size_t k = i + 1; k < warped.size(); ++k)
                if (warped[k].from.weight <= 0.0)
                {
                    upper = xs[k] - 0.001;
                    hasUpper = true;
                    break;
                }
            if (hasLower && hasUpper && lower > upper)
                continue;
            if (hasLower)
                warped[i].x = std::max (warped[i].x, lower);
            if (hasUpper)
                warped[i].x = std::min (warped[i].x, upper);
        }
    }
    // Makes x strictly ascending by pushing to the right: 2.0 followed by 1.8 becomes 2.0 and
    // 2.0001. A push can carry on through later samples, fixed ones included.
    for (size_t i = 1; i < warped.size(); ++i)
        warped[i].x = std::max (warped[i].x, warped[i - 1].x + 1.0e-4);

    // A note pushed before beat 0 moves back by the overshoot as a whole.
    if (! warped.empty() && warped.front().x < 0.0)
    {
        // Kept in the context so that attached times move by the same amount as the points.
        ctx.shift = -warped.front().x;
        for (auto& w : warped)
            w.x += ctx.shift;
    }

    const double newStart = std::max (warped.front().x, 0.0);
    // The lower limit keeps the divisions by newLength away from zero when the mesh squeezes the
    // note flat.
    const double newLength = std::max (warped.back().x - warped.front().x, 1.0 / 64.0);
    // The first sample picks the note number and the points carry the remainder, so the pitch is
    // kept: with mp at 0, a start at 62.4 gives note 62 and a first point of 0.4. Beyond the note
    // range, 130 gives note 127 and a point of 3.
    const double rounded = std::round (warped.front().y - saved.mp);
    const int newNote = static_cast<int> (std::clamp (rounded, 0.0, 127.0));
    ctx.newStart = newStart;
    ctx.newLength = newLength;

    std::vector<bool> keep (warped.size(), true);
    if (refit)
    {
        std::vector<double> xs, ys;
        std::vector<bool> forced;
        for (const auto& w : warped)
        {
            xs.push_back ((w.x - newStart) / newLength);
            ys.push_back (w.y);
            forced.push_back (w.from.forced);
        }
        selectRefitSamples (xs, ys, forced, 0.02, keep);
    }

    PitchPointList points;
    for (size_t i = 0; i < warped.size(); ++i)
    {
        if (! keep[i])
            continue;
        const auto& w = warped[i];
        PitchPoint p;
        p.t = std::clamp ((w.x - newStart) / newLength, 0.0, 1.0);
        p.p = w.y - newNote - saved.mp;
        if (w.from.isPoint && w.from.hasHandles())
        {
            p.hix = w.in.beat / newLength;
            p.hiy = w.in.pitch;
            p.hox = w.out.beat / newLength;
            p.hoy = w.out.pitch;
        }
        p.broken = w.from.broken;
        p.org = w.from.org;
        // Taken before the push, so the size is the new index. A dropped point gets no entry,
        // which translateAnchors reports as -1.
        if (w.from.isPoint)
            indexMap[w.from.pointIndex] = static_cast<int> (points.size());
        points.push_back (p);
    }
    // The length limit can leave the last point short of the end: a note squeezed to 0.01 beats is
    // given 1/64, which would put it at 0.64.
    if (! points.empty())
    {
        points.front().t = 0.0;
        points.back().t = 1.0;
    }
    for (size_t k = points.size(); k-- > 1;)
    {
        if (points[k].org != 1)
            break;
        if (std::abs (points[k].p - evaluatePitchCurve (points, points[k].t)) > 0.001)
            points[k].org = 0;
    }
    // A note that had no curve and is still flat gets none, so moving a plain note by whole
    // semitones does not leave it full of points.
    if (saved.PP.empty() && std::all_of (points.begin(), points.end(), [] (const auto& p) { return std::abs (p.p) <= 1.0e-6; }))
        points.clear();

    result.start = newStart;
    result.len = newLength;
    result.nn = newNote;
    result.PP = points;

    ctx.warpExpressionCurve (result.PressP, saved.prEd);
    ctx.warpExpressionCurve (result.SlideP, saved.slEd);
    ctx.warpExpressionCurve (result.PanP, saved.paEd);

    // A region bound to two points takes their new times while both survive in order; otherwise
    // its times are warped and it loses its anchors.
    const auto reanchor = [&] (std::int32_t& a0, std::int32_t& a1, double& t0, double& t1)
    {
        const auto [n0, n1] = translateAnchors (a0, a1, indexMap, ctx.reversed);
        const auto valid = [&points] (int i) { return i >= 0 && i < static_cast<int> (points.size()); };
        if (valid (n0) && valid (n1) && n0 < n1)
        {
            a0 = n0;
            a1 = n1;
            t0 = points[static_cast<size_t> (n0)].t;
            t1 = points[static_cast<size_t> (n1)].t;
            return true;
        }
        a0 = a1 = -1;
        orderedWarp (ctx, t0, t1);
        return false;
    };
    for (auto& lfo : result.LFO)
    {
        // The end pitches are read from the finished points, so this has to follow the pinning of
        // the first and last times.
        const bool anchored = reanchor (lfo.ai0, lfo.ai1, lfo.t0, lfo.t1);
        lfo.p0 = anchored ? points[static_cast<size_t> (lfo.ai0)].p : evaluatePitchCurve (points, lfo.t0);
        lfo.p1 = anchored ? points[static_cast<size_t> (lfo.ai1)].p : evaluatePitchCurve (points, lfo.t1);
        lfo.GP.clear();
    }
    for (auto& e : result.ExprLFO)
    {
        // These regions are never bound to the new points: their times are warped and their
        // anchors cleared in every case.
        orderedWarp (ctx, e.t0, e.t1);
        e.ai0 = e.ai1 = -1;
        for (auto& p : e.EAP)
            p.t = ctx.warpTime (p.t);
        std::stable_sort (e.EAP.begin(), e.EAP.end(), [] (const auto& a, const auto& b) { return a.t < b.t; });
    }
    if (result.chop)
    {
        auto& c = result.chopSettings;
        reanchor (c.ra0, c.ra1, c.rs, c.re);
        for (auto& s : c.CSlice)
            s = ctx.warpTime (s);
        // Mirroring reverses the slices and ranges, so both lists are sorted again.
        std::sort (c.CSlice.begin(), c.CSlice.end());
        for (auto& r : c.CRG)
            orderedWarp (ctx, r.s, r.e);
        std::sort (c.CRG.begin(), c.CRG.end(), [] (const auto& a, const auto& b) { return a.s < b.s; });
    }
    if (saved.endOverride > 0.0)
    {
        // An absolute beat, unlike the fractions above, so it takes the shift directly. With a
        // selection it stays where it was, apart from the clamp to the new note.
        double e = saved.endOverride;
        if (selection == nullptr)
            e = warpBeatPitch (ctx, saved.endOverride, B).beat + ctx.shift;
        result.endOverride = std::clamp (e, newStart, newStart + newLength);
    }
    if (saved.curveOrigin >= 0.0 && selection == nullptr)
        result.curveOrigin = warpBeatPitch (ctx, saved.curveOrigin, B).beat + ctx.shift;
    return result;
}

} // namespace tq
