/*
 * Unrolls an LFO region into curve points by walking its shape cycle by cycle. The speed envelope
 * is summed into a table of phase over the region, and each shape point is placed by looking its
 * phase up in reverse, then scaled by the depth and laid on the centre. Later passes depend on
 * that order: handles are shortened, the curve is tilted if asked, then a stray last point and
 * doubled points are dropped. Invalid input or a result that is not finite gives an empty list.
 */
#include "voice/engine/LfoExpansion.h"

#include "model/CurveEval.h"
#include "voice/engine/CurvePointAccess.h"
#include "voice/engine/CurvePoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

using curvepoint::clamp;

CCPointList makeDefaultSineShape()
{
    constexpr double h = 0.087899, k = 0.552285;
    const auto point = [](double t, double v, double hix, double hiy, double hox, double hoy) {
        CCPoint p;
        p.t = t, p.v = v, p.hix = hix, p.hiy = hiy, p.hox = hox, p.hoy = hoy;
        return p;
    };
    return { point(0.0, 0.0, 0.0, 0.0, h, k), point(0.25, 1.0, -h, 0.0, h, 0.0), point(0.5, 0.0, -h, k, h, -k),
             point(0.75, -1.0, -h, 0.0, h, 0.0), point(1.0, 0.0, -h, -k, 0.0, 0.0) };
}

CCPointList expandLfoSegmentToPoints(const NoteLfo& r, const LfoBaseCurve& base)
{
    CCPointList out;
    // The negated comparisons also turn away NaN, which would slip through a plain `r.cy < 0.05`.
    if (!(r.cy >= 0.05) || !(r.t1 > r.t0) || !(r.dp >= 0.001) || r.SP.empty() || !std::isfinite(r.t0)
        || !std::isfinite(r.t1) || !std::isfinite(r.cy) || !std::isfinite(r.dp) || !std::isfinite(r.p0)
        || !std::isfinite(r.p1))
        return out;

    const SpeedIntegration speedInfo = integrateSpeedCurve(r.cy, r.sa, r.EP);
    if (!(speedInfo.averageSpeed >= 0.001))
        return out;
    const double rate = speedInfo.baseCycles;
    const double phase0 = speedInfo.phasePad;
    auto speed = [&r](double u) {
        // The lower bound of 0.01 keeps the cycle length, which is divided by this speed, from
        // growing without limit.
        return r.EP.empty() ? 1.0 : clamp(evaluatePointCurveClamped(r.EP, u), 0.01, 4.0);
    };

    // Phase reached at each of S steps across the region.
    const int S = speedCurveSampleCount(r.EP);
    std::vector<double> P(static_cast<std::size_t>(S) + 1, 0.0);
    // Each step adds the speed at its middle: with speed 1, rate 4 and S = 8 the table rises by
    // 0.5 a step to a total of 4.
    for (int k = 0; k < S; ++k)
        P[static_cast<std::size_t>(k) + 1] = P[static_cast<std::size_t>(k)] + speed((k + 0.5) / S) * rate / S;
    const double total = P.back();
    const double phase1 = total + phase0;
    const double w = r.t1 - r.t0;

    CCPointList shape = r.SP;
    // The shape is split at the phases where the region starts and ends, so that a point falls on
    // each edge even in mid cycle.
    if (r.sa != 0)
    {
        const double f0 = phase0 - std::floor(phase0);
        const double f1 = phase1 - std::floor(phase1);
        if (f0 > 1e-6)
            CurvePoints::splitAt(shape, f0);
        if (f1 > 1e-6 && f1 < 0.999999)
            CurvePoints::splitAt(shape, f1);
    }

    // With perp set the slope comes from the rotation further down, so the straight centre stays
    // level here; otherwise the slope would count twice.
    const double endValue = r.perp ? r.p0 : r.p1;
    auto centre = [&](double time) {
        if (base)
            return base(time);
        return w <= 1e-12 ? r.p0 : r.p0 + (endValue - r.p0) * (time - r.t0) / w;
    };
    auto positionOfPhase = [&](double v) {
        if (v <= 0.0)
            return 0.0;
        if (v >= total)
            return 1.0;
        const auto it = std::lower_bound(P.begin(), P.end(), v);  // first P[k+1] >= v
        const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - P.begin() - 1, 0));
        // Interpolates within the step found. In the table 0, 0.5, 1.0, 1.5 and so on to 4, phase
        // 1.25 gives k = 2 and (2 + 0.25 / 0.5) / 8 = 0.3125.
        return (static_cast<double>(k) + (v - P[k]) / (P[k + 1] - P[k] + 1e-12)) / S;
    };

    // A remainder of a hundredth of a cycle or less does not open another cycle.
    for (double i = std::floor(phase0 + 1e-9); phase1 - 0.01 > i; i += 1.0)
    {
        for (std::size_t qi = 0; qi < shape.size(); ++qi)
        {
            const CCPoint& q = shape[qi];
            const double ph = i + q.t;
            if (ph < phase0 - 1e-9 || ph > phase1 + 0.001)
                continue;
            const double a = positionOfPhase(ph - phase0);
            const double T = r.t0 + a * w;
            const double D = centre(T);
            const double m = r.DP.empty() ? 1.0 : clamp(evaluatePointCurveClamped(r.DP, a), 0.0, 1.0);
            const double cycleLength = w / (speed(a) * rate);
            const double inX = cycleLength * q.hix, outX = cycleLength * q.hox;
            const double amp = m * r.dp;

            // A later cycle's first point coincides with the last one of the cycle before, so only
            // its outgoing handle is taken over and the joint is marked broken.
            if (out.empty() || qi != 0)
            {
                CCPoint pt;
                pt.t = T;
                pt.v = amp * q.v + D;
                // Handles follow the centre as well as the shape: where the centre rises by 0.02
                // over the handle's reach, that amount is added, so the curve bends with its base.
                pt.hix = inX, pt.hiy = amp * q.hiy + centre(T + inX) - D;
                pt.hox = outX, pt.hoy = amp * q.hoy + centre(T + outX) - D;
                pt.broken = q.broken;
                out.push_back(pt);
            }
            else
            {
                CCPoint& last = out.back();
                last.hox = outX;
                last.hoy = amp * q.hoy + centre(last.t + outX) - centre(last.t);
                last.broken = true;
            }
        }
    }

    // A changing speed squeezes cycles: handles may reach at most half way to a neighbour.
    bool speedVaries = false;
    if (r.EP.size() > 1)
    {
        const double s0 = speed(0.0);
        for (int j = 1; j <= 256 && !speedVaries; ++j)
            speedVaries = std::abs(speed(j / 256.0) - s0) > 1e-6;
    }
    if (speedVaries)
    {
        for (std::size_t k = 0; k < out.size(); ++k)
        {
            CCPoint& pt = out[k];
            if (k + 1 < out.size())
            {
                const double half = (out[k + 1].t - pt.t) * 0.5;
                if (half > 1e-9 && pt.hox > half)
                {
                    // Both parts shrink by the same factor, which keeps the direction of the
                    // tangent.
                    const double f = half / pt.hox;
                    pt.hox *= f, pt.hoy *= f;
                }
            }
            if (k > 0)
            {
                const double half = (pt.t - out[k - 1].t) * 0.5;
                if (half > 1e-9 && -pt.hix > half)
                {
                    const double f = half / -pt.hix;
                    pt.hix *= f, pt.hiy *= f;
                }
            }
        }
    }

    if (r.perp && w > 0.001)
    {
        // Tilts the curve about (t0, p0) to the slope from p0 to p1. Pitch is scaled by 0.25 for
        // the rotation and by 4 afterwards, for points and handles alike.
        const double theta = std::atan2((r.p1 - r.p0) * 0.25, w);
        const double c = std::cos(theta), s = std::sin(theta);
        for (CCPoint& pt : out)
        {
            const double u = pt.t - r.t0, v = (pt.v - r.p0) * 0.25;
            pt.t = r.t0 + u * c - v * s;
            pt.v = r.p0 + 4.0 * (v * c + u * s);
            auto rotate = [c, s](double& hx, double& hy) {
                const double nx = hx * c - 0.25 * hy * s;
                const double ny = 4.0 * (0.25 * hy * c + hx * s);
                hx = nx, hy = ny;
            };
            rotate(pt.hix, pt.hiy);
            rotate(pt.hox, pt.hoy);
        }
    }

    // In less than one cycle, a last point that has come back to under half its neighbour's
    // distance from p0 is dropped: 0.1 after 0.4 goes, 0.3 after 0.4 stays.
    if (r.sa == 0 && !r.xe && out.size() > 2 && total < 1.0)
    {
        const double vl = out[out.size() - 1].v, vp = out[out.size() - 2].v;
        if (std::abs(vl - r.p0) < 0.5 * std::abs(vp - r.p0))
            out.pop_back();
    }

    if (out.size() > 2)
    {
        CCPointList kept;
        kept.reserve(out.size());
        // Of points at practically the same time the first is kept, so neighbours never share a
        // time.
        for (const CCPoint& pt : out)
            if (kept.empty() || std::abs(pt.t - kept.back().t) > 1e-6)
                kept.push_back(pt);
        out = std::move(kept);
    }

    if (!curvepoint::allFinite(out))
        out.clear();
    return out;
}

}  // namespace tq
