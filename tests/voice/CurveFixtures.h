/*
 * Builds curves for tests: single points, functions sampled evenly over 0..1, random smooth
 * functions, random Bezier lists and vibrato. Random values come from a generator that the caller
 * seeds, or from the vibrato's own seed, so a failing curve can be made again from the same seed
 * and the same order of calls.
 */
#pragma once

// Synthetic curves for the clean-up pass tests: seeded random curves and dense vibrato.

#include "model/CurveEval.h"
#include "model/NoteData.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace tq::testcurves
{

inline PitchPoint pp(double t, double p)
{
    PitchPoint q;
    q.t = t, q.p = p;
    return q;
}

inline CCPoint cc(double t, double v)
{
    CCPoint q;
    q.t = t, q.v = v;
    return q;
}

// n points on 0..1 of f(t).
inline PitchPointList sampled(int n, const std::function<double(double)>& f)
{
    PitchPointList out;
    for (int i = 0; i < n; ++i)
    {
        // Five points fall on 0, 0.25, 0.5, 0.75 and 1. A single point goes to 0, which avoids
        // dividing by zero.
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        out.push_back(pp(t, f(t)));
    }
    return out;
}

inline CCPointList sampledLane(int n, const std::function<double(double)>& f)
{
    CCPointList out;
    for (int i = 0; i < n; ++i)
    {
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        out.push_back(cc(t, f(t)));
    }
    return out;
}

// A random smooth curve: a few sines of random frequency, phase and size.
inline std::function<double(double)> randomSmooth(std::mt19937& rng, double size = 2.0)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    struct Wave
    {
        double f, ph, a;
    };
    std::vector<Wave> waves;
    for (int i = 0; i < 3; ++i)
        waves.push_back({ 0.5 + 4.0 * u(rng), 6.28 * u(rng), size * u(rng) });
    // The waves are captured by copy, so the function outlives this call and gives the same value
    // for the same t, without drawing from rng again.
    return [waves](double t) {
        double v = 0.0;
        for (const auto& w : waves)
            v += w.a * std::sin(6.283185307179586 * w.f * t + w.ph);
        return v;
    };
}

// Random Bezier points with handles inside their gaps.
template <typename Point>
std::vector<Point> randomBezierList(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Point> out;
    double t = 0.05 * u(rng);
    for (int i = 0; i < n; ++i)
    {
        Point q;
        q.t = t;
        if constexpr (std::is_same_v<Point, PitchPoint>)
            q.p = 4.0 * u(rng) - 2.0;
        else
            q.v = u(rng);
        out.push_back(q);
        // Gaps are at least 0.02, so times strictly rise. They are not held to 0..1: a longer list
        // can run past 1.
        t += 0.02 + 0.2 * u(rng);
    }
    // Handles need the times of both neighbours, so they are set in a second pass. Each covers
    // less than 45 % of its gap, so two handles facing each other cannot overlap.
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        if (u(rng) < 0.3)
            continue;  // some segments straight
        if (i + 1 < out.size())
            out[i].hox = (out[i + 1].t - out[i].t) * 0.45 * u(rng), out[i].hoy = u(rng) - 0.5;
        if (i > 0)
            out[i].hix = -(out[i].t - out[i - 1].t) * 0.45 * u(rng), out[i].hiy = u(rng) - 0.5;
    }
    return out;
}

// Vibrato on a held level: phase(t) in cycles, depth(t) in semitones.
struct Vibrato
{
    int points = 400;
    double centre = 0.0;
    std::function<double(double)> phase = [](double t) { return 8.0 * t; };
    std::function<double(double)> depth = [](double) { return 0.5; };
    double startPhase = 0.0;  // 0.25 starts on a peak
    double noise = 0.0;       // uniform noise, semitones
    std::uint32_t seed = 7;

    // The curve without noise, which the points from make() scatter around.
    double at(double t) const
    {
        return centre + depth(t) * std::sin(6.283185307179586 * (phase(t) + startPhase));
    }

    PitchPointList make() const
    {
        // A new generator for each call, so calling make() twice gives the same points.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        PitchPointList out;
        for (int i = 0; i < points; ++i)
        {
            // Needs at least two points; the last one falls on t = 1.
            const double t = static_cast<double>(i) / (points - 1);
            out.push_back(pp(t, at(t) + noise * u(rng)));
        }
        return out;
    }
};

}  // namespace tq::testcurves
