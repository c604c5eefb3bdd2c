/*
 * Recognises a regular wobble in a note's pitch points and rewrites it as LFO regions over a
 * smoothed centre. LFODetect::run finds turning points, groups them into runs of large swings,
 * cuts those into stretches of even half periods and lets buildCandidate measure speed, depth and
 * centre. It then expands three trial shapes over a curve with the candidates' centres put in, and
 * keeps the best fit where its error is within the limit. Anchors and sounding points are worked
 * out again over the curve holding just the accepted centres. The note is written last, so an
 * early return leaves it as it was.
 */
#include "voice/engine/LfoDetect.h"

#include "model/CurveEval.h"
#include "voice/engine/CurvePointAccess.h"
#include "voice/engine/CurveReducer.h"
#include "voice/engine/LfoExpansion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

using curvepoint::clamp;

namespace
{

struct TurningPoint
{
    // Index into the pitch points; time and value repeat that point, so later steps need not look
    // it up.
    int index = 0;
    double time = 0.0;
    double value = 0.0;
    bool peak = false;
};

struct Crossing
{
    double t = 0.0;
    double v = 0.0;
};

// A stretch on its way to becoming a region: buildCandidate fills it, then run sets the region's
// end points, anchors and shape.
struct Candidate
{
    PitchPointList centre;
    int first = 0, last = 0;  // replaced pitch points
    // The first crossing is a falling one, so the trial shapes have to be mirrored to start
    // downwards.
    bool startsFalling = false;
    NoteLfo region;
};

// Handles are offsets from the point; left at zero, the curve runs straight to its neighbours.
CCPoint shapePoint(double t, double v, double hix = 0.0, double hiy = 0.0, double hox = 0.0, double hoy = 0.0)
{
    CCPoint p;
    p.t = t, p.v = v, p.hix = hix, p.hiy = hiy, p.hox = hox, p.hoy = hoy;
    return p;
}

// Phase 0 is the upward zero crossing, which matches the rising crossings that buildCandidate
// measures cycles between.
CCPointList sineShape()
{
    return { shapePoint(0.0, 0.0, 0.0, 0.0, 0.091, 0.524), shapePoint(0.25, 1.0, -0.091, 0.0, 0.091, 0.0),
             shapePoint(0.5, 0.0, -0.091, 0.524, 0.091, -0.524), shapePoint(0.75, -1.0, -0.091, 0.0, 0.091, 0.0),
             shapePoint(1.0, 0.0, -0.091, -0.524) };
}

CCPointList squareShape()
{
    // The flanks take a hundredth of a cycle or less instead of being vertical, so times keep
    // increasing and the curve has one value at each time. The last point is back at 1, where the
    // next cycle starts.
    return { shapePoint(0.0, 1.0), shapePoint(0.495, 1.0), shapePoint(0.505, -1.0), shapePoint(0.995, -1.0),
             shapePoint(1.0, 1.0) };
}

CCPointList mirrored(CCPointList shape)
{
    // The vertical handles must flip with the values, or the tangents would still point the old
    // way.
    for (auto& p : shape)
        p.v = -p.v, p.hiy = -p.hiy, p.hoy = -p.hoy;
    return shape;
}

// Index of the first point nearest `x` by `key` (the first on ties).
template <typename Seq, typename Key>
std::size_t nearestIndex(const Seq& seq, double x, Key key)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < seq.size(); ++i)
        if (std::abs(key(seq[i]) - x) < std::abs(key(seq[best]) - x))
            best = i;
    return best;
}

// Turning points with hysteresis h.
std::vector<TurningPoint> findTurningPoints(const PitchPointList& W, double h)
{
    std::vector<TurningPoint> turns;
    const int n = static_cast<int>(W.size());
    double maxV = W[0].p, minV = W[0].p;
    int maxI = 0, minI = 0;
    // Peaks and troughs alternate because a second one of the same kind is barred until the other
    // has been found.
    int last = 0;  // 0 none, 1 after a peak, -1 after a trough
    for (int l = 1; l < n; ++l)
    {
        const double v = W[static_cast<std::size_t>(l)].p;
        if (v > maxV)
            maxV = v, maxI = l;
        if (v < minV)
            minV = v, minI = l;
        // A peak counts once the curve has dropped more than h below it: with h = 0.06 a peak at
        // 0.50 is confirmed by the first point under 0.44. An extreme at the end of the curve that
        // is never confirmed this way is not reported.
        if (last != 1 && v < maxV - h)
        {
            turns.push_back({ maxI, W[static_cast<std::size_t>(maxI)].t, maxV, true });
            last = 1;
            // The search for the next trough starts afresh here; an older minimum from before the
            // peak would give a trough that lies too early.
            minV = v, minI = l;
        }
        else if (last != -1 && v > minV + h)
        {
            turns.push_back({ minI, W[static_cast<std::size_t>(minI)].t, minV, false });
            last = -1;
            maxV = v, maxI = l;
        }
    }
    return turns;
}

// Where the curve crosses `mid` between points from..to-1, rising or falling.
bool findCrossing(const PitchPointList& W, int from, int to, double mid, bool rising, Crossing& out)
{
    for (int j = from; j < to && j + 1 < static_cast<int>(W.size()); ++j)
    {
        const auto& a = W[static_cast<std::size_t>(j)];
        const auto& b = W[static_cast<std::size_t>(j + 1)];
        // One side of the comparison is strict and the other is not, so a point lying exactly on
        // `mid` gives one crossing rather than two.
        if (rising && a.p < mid && mid <= b.p)
        {
            // Linear interpolation: from (0.10, -0.2) to (0.12, 0.2) with mid 0.05 the crossing is
            // at 0.10 + 0.02 * 0.25 / 0.4 = 0.1125.
            out = { a.t + (b.t - a.t) * (mid - a.p) / std::max(b.p - a.p, 1e-12), mid };
            return true;
        }
        if (!rising && a.p >= mid && mid > b.p)
        {
            out = { a.t + (b.t - a.t) * (a.p - mid) / std::max(a.p - b.p, 1e-12), mid };
            return true;
        }
    }
    return false;
}

// The area equals the mean only because the envelope's points run from 0 to 1. An empty envelope
// stands for constant speed 1.
double trapezoidMean(const CCPointList& env)
{
    if (env.empty())
        return 1.0;
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < env.size(); ++i)
        area += (env[i + 1].t - env[i].t) * (env[i].v + env[i + 1].v) * 0.5;
    return area;
}

// Thins the line by vertical distance, so the tolerance is in semitones whatever the time scale.
PitchPointList keepByVerticalDP(const PitchPointList& pts, double tolerance)
{
    std::vector<CurveXY> xy;
    for (const auto& p : pts)
        xy.emplace_back(p.t, p.p);
    std::vector<std::uint8_t> keep;
    markDouglasPeuckerPointsVertical(xy, keep, tolerance, 1e-12);
    return keepMarkedPoints(pts, keep);
}

// The centre line through the crossings.
PitchPointList centreLine(const std::vector<Crossing>& crossings)
{
    PitchPointList line;
    for (const auto& c : crossings)
    {
        PitchPoint p;
        p.t = c.t, p.p = c.v;
        line.push_back(p);
    }
    if (line.size() >= 3)
        line = keepByVerticalDP(line, 0.12);

    // A level line (two points included, so that a clean vibrato rounds like a noisy one).
    if (line.size() >= 2)
    {
        double lo = line[0].p, hi = lo, sum = 0.0;
        for (const auto& p : line)
            lo = std::min(lo, p.p), hi = std::max(hi, p.p), sum += p.p;
        const double x0 = line.front().t, x1 = line.back().t, w = x1 - x0;
        // Both ends keep their times, since run takes the region's start and end from them. The
        // level snaps to a whole semitone when within 0.15 of it: a mean of 0.10 becomes 0, one of
        // 0.30 stays.
        if (hi - lo <= 0.5)
        {
            double mean = sum / static_cast<double>(line.size());
            if (std::abs(mean - std::round(mean)) <= 0.15)
                mean = std::round(mean);
            PitchPoint a, b;
            a.t = x0, b.t = x1, a.p = b.p = mean;
            line = { a, b };
        }
        else if (line.size() > 2 && w > 1e-12)
        {
            const double y0 = line.front().p, y1 = line.back().p;
            std::vector<double> xs, ys;
            for (const auto& p : line)
                xs.push_back(p.t), ys.push_back(p.p);
            CubicControlPoints c;
            if (fitCubicControlPoints(xs.data(), ys.data(), static_cast<int>(line.size()), x0, y0, x1, y1, c))
            {
                PitchPointList curve { line.front(), line.back() };
                // The handles are kept inside the span in time, so the curve cannot reach out past
                // its own end points.
                curve[0].hox = clamp(c.x1 - x0, 0.0, w);
                curve[0].hoy = c.y1 - y0;
                curve[1].hix = clamp(c.x2 - x1, -w, 0.0);
                curve[1].hiy = c.y2 - y1;
                curve[0].broken = curve[1].broken = true;
                double ss = 0.0;
                for (const auto& p : line)
                {
                    const double e = evaluatePitchCurve(curve, p.t) - p.p;
                    ss += e * e;
                }
                // The single cubic replaces the points only if it misses them by at most 0.12
                // semitone RMS; otherwise the thinned line stays.
                if (std::sqrt(ss / static_cast<double>(line.size())) <= 0.12)
                    line = curve;
            }
        }
    }

    // At most three further passes, at 0.15, 0.225 and 0.3375; a very uneven line can still keep
    // more than five points.
    for (double tol = 0.15; line.size() > 5 && tol <= 0.45; tol *= 1.5)
        line = keepByVerticalDP(line, tol);
    return line;
}

// Builds the candidate for turning points b..c, or returns false.
bool buildCandidate(const PitchPointList& W, const std::vector<TurningPoint>& tp, int b, int c,
                    const LfoDetectOptions& o, Candidate& cand)
{
    const int n = static_cast<int>(W.size());
    auto T = [&W](int i) { return W[static_cast<std::size_t>(i)].t; };
    auto V = [&W](int i) { return W[static_cast<std::size_t>(i)].p; };
    auto turn = [&tp](int k) -> const TurningPoint& { return tp[static_cast<std::size_t>(k)]; };

    // Rising crossings of the mid level after every trough.
    std::vector<Crossing> crossings;
    // Each trough before c is paired with the peak after it, and the crossing is taken at the
    // middle of that pair, so the level follows a drifting pitch.
    for (int k = b; k < c; ++k)
    {
        if (turn(k).peak)
            continue;
        Crossing x;
        if (findCrossing(W, turn(k).index, turn(k + 1).index, (turn(k).value + turn(k + 1).value) * 0.5, true, x))
            crossings.push_back(x);
    }
    // Crossings bound whole cycles, so N is one less than their number: three cycles need four
    // troughs, each with its peak after it.
    const int N = static_cast<int>(crossings.size()) - 1;
    if (N < o.minCycles || N < 1)
        return false;

    // F and L become the first and last pitch points inside the span of the crossings; these are
    // the points the centre line will replace.
    int F = turn(b).index;
    while (F < n && T(F) < crossings.front().t)
        ++F;
    int L = turn(c).index;
    while (L > 0 && T(L) > crossings.back().t)
        --L;
    if (!(F < L))
        return false;

    // Speed per cycle and its straight-line trend.
    const double c0 = crossings.front().t, S = crossings.back().t - c0;
    std::vector<double> rate(static_cast<std::size_t>(N)), pos(static_cast<std::size_t>(N));
    double sp = 0.0, sr = 0.0, spp = 0.0, spr = 0.0;
    for (int k = 0; k < N; ++k)
    {
        const double ck = crossings[static_cast<std::size_t>(k)].t, ck1 = crossings[static_cast<std::size_t>(k) + 1].t;
        // Speed relative to the average cycle: if the average is 0.10 and this cycle takes 0.08, r
        // is 1.25. Its position is the middle of the cycle as a fraction of the span.
        const double r = clamp((S / N) / std::max(ck1 - ck, 1e-9), 0.25, 4.0);
        const double p = ((ck + ck1) * 0.5 - c0) / std::max(S, 1e-9);
        rate[static_cast<std::size_t>(k)] = r, pos[static_cast<std::size_t>(k)] = p;
        sp += p, sr += r, spp += p * p, spr += p * r;
    }
    const double denom = N * spp - sp * sp;
    // Least-squares slope of speed over position. A single cycle has no spread in position, so the
    // slope is taken as 0.
    const double slope = denom <= 1e-12 ? 0.0 : (N * spr - sp * sr) / denom;
    const double icpt = (sr - slope * sp) / N;
    const double r0 = clamp(icpt, 0.25, 4.0), r1 = clamp(icpt + slope, 0.25, 4.0);
    double R = 0.0;
    for (int k = 0; k < N; ++k)
        R = std::max(R, std::abs(rate[static_cast<std::size_t>(k)] - (icpt + slope * pos[static_cast<std::size_t>(k)])));

    NoteLfo& region = cand.region;
    region = NoteLfo {};
    // Three cases: speeds that stray from the trend by more than 0.18 get a point per cycle, a
    // plain trend gets a two-point envelope, and a change of 0.05 or less leaves the envelope
    // empty. Outside 3 to 24 cycles the per-cycle form is not used.
    if (R > 0.18 && N >= 3 && N <= 24)
    {
        region.EP.push_back(shapePoint(0.0, rate.front()));
        for (int k = 0; k < N; ++k)
            region.EP.push_back(shapePoint(pos[static_cast<std::size_t>(k)], rate[static_cast<std::size_t>(k)]));
        region.EP.push_back(shapePoint(1.0, rate.back()));
    }
    else if (std::abs(r0 - r1) > 0.05)
        region.EP = { shapePoint(0.0, r0), shapePoint(1.0, r1) };
    // The number of cycles times the mean speed must give N again: with N = 6 and speeds from 1.2
    // to 1.0 the mean is 1.1 and cy is about 5.45.
    region.cy = N / std::max(trapezoidMean(region.EP), 0.05);

    // Depth: amplitudes of the turning points about the centre through the crossings.
    std::vector<std::pair<double, double>> amps;  // (pos, amplitude)
    for (int k = b; k <= c; ++k)
    {
        const double t = turn(k).time;
        if (t < c0 || t > crossings.back().t)
            continue;
        std::size_t j = 0;
        // j stops at the last pair of crossings, so crossings[j + 1] exists.
        while (j + 2 < crossings.size() && crossings[j + 1].t < t)
            ++j;
        const auto& ca = crossings[j];
        const auto& cb = crossings[j + 1];
        const double centre = curvepoint::lineAt(ca.t, ca.v, cb.t, cb.v, t);
        amps.emplace_back((t - c0) / std::max(S, 1e-9), std::abs(turn(k).value - centre));
    }
    double A = 0.0, smallest = 1e300;
    std::vector<double> values;
    for (const auto& a : amps)
        A = std::max(A, a.second), smallest = std::min(smallest, a.second), values.push_back(a.second);
    if (A < o.minSwing * 0.5)
        return false;
    const double m = curvepoint::upperMedian(values);
    std::vector<double> deviations;
    for (double v : values)
        deviations.push_back(std::abs(v - m));
    const double D = curvepoint::upperMedian(deviations);
    // The depth is the median amplitude plus an allowance for its spread, never above the largest,
    // so one wild swing does not set it. Amplitudes 0.30, 0.30, 0.30, 0.32 and 0.90 have median
    // 0.30 and median deviation 0, which gives 0.30.
    region.dp = clamp(m + 4.4478 * D, m, std::max(A, m));
    if (region.dp < o.minSwing * 0.5)
        return false;

    // A depth envelope is made only when the smallest swing is under nine tenths of the largest.
    // Having three amplitudes or more also keeps K - 1 above zero in the division below.
    if (A > 1e-9 && smallest < 0.9 * A && amps.size() >= 3)
    {
        const int K = std::min(static_cast<int>(amps.size()), 4);
        for (int j = 0; j < K; ++j)
        {
            const double u = static_cast<double>(j) / (K - 1);
            const auto& near = amps[nearestIndex(amps, u, [](const auto& a) { return a.first; })];
            region.DP.push_back(shapePoint(u, clamp(near.second / region.dp, 0.05, 1.0)));
        }
        std::size_t widest = 0;
        while (widest < amps.size() && amps[widest].second < A - 1e-12)
            ++widest;
        // The widest swing may fall between the evenly spaced points, so the one nearest to it is
        // raised to full depth.
        region.DP[nearestIndex(region.DP, amps[widest].first, [](const CCPoint& p) { return p.t; })].v = 1.0;
    }
    region.tied = true;

    cand.startsFalling = false;
    // At constant speed the region can grow by half a cycle at either end: back to a falling
    // crossing after a leading peak, and on to one before a closing trough. With a speed envelope
    // the ends stay on the rising crossings.
    if (region.EP.empty())
    {
        bool extended = false;
        Crossing x;
        if (turn(b).peak && c >= b + 1
            && findCrossing(W, turn(b).index, turn(b + 1).index, (turn(b).value + turn(b + 1).value) * 0.5, false, x))
        {
            crossings.insert(crossings.begin(), x);
            cand.startsFalling = true;
            region.cy += 0.5;
            extended = true;
        }
        if (!turn(c).peak && c - 1 >= b
            && findCrossing(W, turn(c - 1).index, turn(c).index, (turn(c - 1).value + turn(c).value) * 0.5, false, x))
        {
            crossings.push_back(x);
            region.cy += 0.5;
            extended = true;
        }
        if (extended)
        {
            // The replaced range must grow with the span, or old pitch points would remain inside
            // the region.
            while (F > 0 && !(T(F - 1) < crossings.front().t))
                --F;
            while (L < n - 1 && !(T(L + 1) > crossings.back().t))
                ++L;
        }

        if (crossings.size() >= 2)
        {
            const double tl = crossings.back().t, vl = crossings.back().v;
            const double period = region.cy <= 0.05 ? 0.0 : (tl - crossings.front().t) / region.cy;
            const double after = T(n - 1) - tl;
            bool near = true;
            for (int j = L; j < n && near; ++j)
                near = std::abs(V(j) - vl) <= 1.15 * region.dp + 0.05;
            // A remainder shorter than 1.25 periods that stays within about the depth is taken in,
            // so no scrap of wobble is left at the note's end. With a period of 0.10 and 0.04
            // remaining, cy grows by 0.4.
            if (period > 1e-6 && after > 1e-6 && after < 1.25 * period && near)
            {
                crossings.push_back({ T(n - 1), V(n - 1) });
                region.cy += after / period;
                L = n - 1;
            }
        }
    }

    cand.centre = centreLine(crossings);
    cand.first = F;
    cand.last = L;
    return cand.centre.size() >= 2;
}

// W with each listed candidate's points first..last replaced by its centre line.
PitchPointList replaceWithCentres(const PitchPointList& W, const std::vector<Candidate*>& cands)
{
    PitchPointList out;
    std::size_t next = 0;
    for (int i = 0; i < static_cast<int>(W.size());)
    {
        // Candidates must be sorted and must not overlap: if i jumped past one's `first`, `next`
        // would stay on it and the later ones would be left out too.
        if (next < cands.size() && cands[next]->first == i)
        {
            out.insert(out.end(), cands[next]->centre.begin(), cands[next]->centre.end());
            i = cands[next]->last + 1;
            ++next;
            continue;
        }
        out.push_back(W[static_cast<std::size_t>(i)]);
        ++i;
    }
    return out;
}

// Sets ai0 and ai1 to the indices of the region's end points in this list, or -1 where there is
// none. They hold for that list alone, so another list needs another call.
void findAnchors(const PitchPointList& list, NoteLfo& region)
{
    region.ai0 = region.ai1 = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (region.ai0 < 0 && std::abs(list[i].t - region.t0) <= 1e-9)
            region.ai0 = static_cast<int>(i);
        if (std::abs(list[i].t - region.t1) <= 1e-9)
            region.ai1 = static_cast<int>(i);
    }
}

bool anchorsValid(const NoteLfo& r) { return r.ai0 >= 0 && r.ai0 < r.ai1; }

}  // namespace

void makeDefaultLfoShape(CCPointList& shape)
{
    shape = { shapePoint(0.0, 0.0), shapePoint(0.25, 1.0), shapePoint(0.75, -1.0), shapePoint(1.0, 0.0) };
}

// Works on a copy of the pitch points and returns the number of regions written, 0 meaning nothing
// was changed.
int LFODetect::run(NoteData& note, const LfoDetectOptions& o, LfoDetectReport* report)
{
    LfoDetectReport scratch;
    LfoDetectReport& rep = report != nullptr ? *report : scratch;

    const PitchPointList W = note.PP;
    const int n = static_cast<int>(W.size());
    if (n < 16 || !note.LFO.empty() || !curvepoint::isUsable(W))
        return 0;

    const std::vector<TurningPoint> tp = findTurningPoints(W, o.minSwing * 0.5);
    rep.extremaCount = static_cast<int>(tp.size());
    // Three cycles span six half periods, which takes seven turning points.
    if (static_cast<int>(tp.size()) < 2 * o.minCycles + 1)
        return 0;

    const int pairs = static_cast<int>(tp.size()) - 1;
    std::vector<std::uint8_t> good(static_cast<std::size_t>(pairs));
    for (int k = 0; k < pairs; ++k)
        good[static_cast<std::size_t>(k)] = std::abs(tp[static_cast<std::size_t>(k) + 1].value - tp[static_cast<std::size_t>(k)].value) >= o.minSwing;

    std::vector<Candidate> cands;
    for (int k = 0; k < pairs;)
    {
        if (!good[static_cast<std::size_t>(k)])
        {
            ++k;
            continue;
        }
        // The run goes on past up to maxGap small swings in a row but ends at the last large one,
        // so small swings at its tail are left out. s and e index turning points, hence the + 1.
        int lastGood = k, miss = 0;
        for (int j = k + 1; j < pairs; ++j)
        {
            if (good[static_cast<std::size_t>(j)])
                lastGood = j, miss = 0;
            else if (++miss > o.maxGap)
                break;
        }
        const int s = k, e = lastGood + 1;
        k = lastGood + 1;
        ++rep.runCount;
        rep.longestRun = std::max(rep.longestRun, e - s + 1);

        if (e - s < 2 * o.minCycles)
        {
            ++rep.shortRuns;
            continue;
        }
        std::vector<double> hp;
        for (int j = s; j < e; ++j)
            hp.push_back(tp[static_cast<std::size_t>(j) + 1].time - tp[static_cast<std::size_t>(j)].time);
        const double median = curvepoint::upperMedian(hp);
        if (median <= 1e-9)
            continue;

        bool anyStretch = false;
        const double lo = o.periodLow * median, hi = o.periodHigh * median;
        // Even stretches are cut out of the run: with a median half period of 0.10 and the default
        // factors, those from 0.03 to 0.30 pass.
        for (int j = 0; j < static_cast<int>(hp.size());)
        {
            if (!(hp[static_cast<std::size_t>(j)] >= lo && hp[static_cast<std::size_t>(j)] <= hi))
            {
                ++j;
                continue;
            }
            int end = j;
            while (end + 1 < static_cast<int>(hp.size()) && hp[static_cast<std::size_t>(end) + 1] >= lo
                   && hp[static_cast<std::size_t>(end) + 1] <= hi)
                ++end;
            if (end - j + 1 >= 2 * o.minCycles)
            {
                anyStretch = true;
                Candidate cand;
                // hp[j] lies between turning points s + j and s + j + 1, so the stretch ends at
                // turning point s + end + 1.
                if (buildCandidate(W, tp, s + j, s + end + 1, o, cand))
                    cands.push_back(std::move(cand));
            }
            j = end + 1;
        }
        if (!anyStretch)
            ++rep.irregularRuns;
    }

    // Candidates in time order, their replaced ranges apart.
    std::sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.first < b.first; });
    // These pointers refer into cands, which must not grow or be reordered from here on. Where
    // ranges overlap, the earlier candidate stays.
    std::vector<Candidate*> all;
    for (auto& c : cands)
        if (all.empty() || c.first > all.back()->last)
            all.push_back(&c);
    rep.candidateCount = static_cast<int>(all.size());
    if (all.empty())
        return 0;

    const PitchPointList B0 = replaceWithCentres(W, all);
    const LfoBaseCurve base0 = [&B0](double t) { return evaluatePitchCurve(B0, t); };
    const CCPointList shapes[3] = { sineShape(), [] { CCPointList s; makeDefaultLfoShape(s); return s; }(), squareShape() };
    // A later shape has to win clearly: if the sine's error is 0.10 the triangle needs less than
    // 0.085, and if it gets 0.08 the square needs less than 0.064.
    const double factors[3] = { 1.0, 0.85, 0.8 };

    std::vector<Candidate*> accepted;
    for (Candidate* cp : all)
    {
        Candidate& cand = *cp;
        NoteLfo& r = cand.region;
        r.t0 = cand.centre.front().t, r.t1 = cand.centre.back().t;
        r.p0 = cand.centre.front().p, r.p1 = cand.centre.back().p;
        r.perp = false, r.sa = 0, r.xe = false, r.tied = true;
        findAnchors(B0, r);
        if (!anchorsValid(r))
            continue;
        // With the default options a depth of 0.4 allows an error of 0.22, while a depth of 0.1
        // would give 0.055 and so gets the floor of 0.08.
        const double limit = std::max(o.errorPerDepth * r.dp, o.errorFloor);

        double best = 1e9;
        CCPointList bestShape, bestCurve;
        for (int s = 0; s < 3; ++s)
        {
            r.SP = cand.startsFalling ? mirrored(shapes[s]) : shapes[s];
            CCPointList curve = expandLfoSegmentToPoints(r, base0);
            if (curve.size() <= 2)
                continue;
            double ss = 0.0;
            int count = 0;
            for (int j = cand.first; j <= cand.last; ++j)
            {
                const auto& p = W[static_cast<std::size_t>(j)];
                if (p.t < r.t0 || p.t > r.t1)
                    continue;
                const double e = evaluatePitchCurve(curve, p.t) - p.p;
                ss += e * e;
                ++count;
            }
            // Fewer than eight pitch points are too few to judge a shape by.
            if (count < 8)
                continue;
            const double err = std::sqrt(ss / count);
            if (err < factors[s] * best)
                best = err, bestShape = r.SP, bestCurve = std::move(curve);
        }
        if (bestShape.empty())
            continue;
        // The report keeps the closest fit even when it is then rejected, together with the limit
        // it was held to.
        if (rep.bestError < 0.0 || best < rep.bestError)
            rep.bestError = best, rep.errorLimit = limit;
        if (best <= limit)
        {
            r.SP = bestShape;
            r.GP = bestCurve;
            accepted.push_back(&cand);
        }
    }
    rep.capturedCount = static_cast<int>(accepted.size());
    if (accepted.empty())
        return 0;

    // Rejected candidates keep their original points, so this curve and its indices can differ
    // from B0.
    const PitchPointList B1 = replaceWithCentres(W, accepted);
    const LfoBaseCurve base1 = [&B1](double t) { return evaluatePitchCurve(B1, t); };
    std::vector<NoteLfo> regions;
    for (Candidate* cand : accepted)
    {
        NoteLfo r = cand->region;
        findAnchors(B1, r);
        if (!anchorsValid(r))
            continue;
        // The points found in the trial rode on B0, so they are expanded again over the curve the
        // note will really have.
        r.GP = expandLfoSegmentToPoints(r, base1);
        regions.push_back(std::move(r));
    }
    if (regions.empty())
        return 0;
    note.PP = B1;
    note.LFO = std::move(regions);
    return static_cast<int>(note.LFO.size());
}

}  // namespace tq
