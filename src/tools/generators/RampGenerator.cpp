/*
 * Fits a drawn shape into a note's pitch curve and formats the ramp's duration as text. The shape
 * is first scaled to note time and pitch around a base value, which is read from the curve at the
 * join. Depending on the settings, the ramp then replaces part of the curve, or the note grows and
 * its old points are squeezed to make room. The calculation returns a new curve, start and length,
 * and a second overload writes these into a note.
 */
#include "tools/generators/RampGenerator.h"

#include "model/CurveEval.h"
#include "tools/generators/EngineHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace tq
{

namespace
{

using engine::pitchPointAt;

PitchPointList points(std::initializer_list<std::pair<double, double>> list)
{
    PitchPointList out;
    for (const auto& [t, p] : list)
        out.push_back(pitchPointAt(t, p));
    return out;
}

void sortByTime(PitchPointList& list)
{
    std::stable_sort(list.begin(), list.end(), [](const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });
}

}  // namespace

PitchPointList RampSettings::defaultShape() { return points({ { 0.0, -1.0 }, { 1.0, 0.0 } }); }

PitchPointList rampPresetShape(int button)
{
    switch (button)
    {
        case 1: return points({ { 0.0, -1.0 }, { 1.0, 0.0 } });
        case 2: return points({ { 0.0, 1.0 }, { 1.0, 0.0 } });
        case 3:
        {
            // Handles are offsets from their point: one reaches 0.3 forward from the start, the
            // other 0.3 back from the end, both level.
            auto s = points({ { 0.0, -1.0 }, { 1.0, 0.0 } });
            s[0].hox = 0.3;
            s[1].hix = -0.3;
            return s;
        }
        case 4: return points({ { 0.0, -1.0 }, { 0.5, -0.75 }, { 0.8, -0.35 }, { 1.0, 0.0 } });
        case 5: return points({ { 0.0, -1.0 }, { 0.2, -0.35 }, { 0.5, -0.1 }, { 1.0, 0.0 } });
        default: return {};
    }
}

// For a 4-beat note, a TIME of 1 and a DEPTH of 7, r becomes 0.25 and k is 3.5. Shape point (0,
// -1) lands at time 0 and pitch base - 3.5. With atEnd the shape is moved by 0.75, not mirrored.
PitchPointList buildRampPoints(const RampSettings& settings, double length, double base)
{
    double r = std::min(length, settings.rampTime);
    if (!(r >= 0.001) || !(length >= 0.001) || settings.shape.empty())
        return {};

    r /= length;
    const double k = settings.depth * 0.5;
    PitchPointList out;
    out.reserve(settings.shape.size());
    for (const auto& s : settings.shape)
    {
        PitchPoint p;
        p.t = r * s.t + (settings.atEnd ? 1.0 - r : 0.0);
        p.p = k * s.p + base;
        // Handles are relative to their point, so they are scaled but get neither the time shift
        // nor the base.
        p.hix = r * s.hix;
        p.hiy = k * s.hiy;
        p.hox = r * s.hox;
        p.hoy = k * s.hoy;
        p.broken = s.broken;
        out.push_back(p);
    }
    return out;
}

// Depends on nothing but index and seed, so a repeated preview gives a note the same depth.
// Unsigned arithmetic makes the overflow wrap in a defined way. The low 16 bits over 65535 include
// both 0 and 1: index 0 with seed 0 gives 0.
double rampDepthFactor(std::int32_t index, std::int32_t seed) noexcept
{
    std::uint32_t h = (static_cast<std::uint32_t>(index) * 0x9e3779b1u) ^ static_cast<std::uint32_t>(seed);
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    return static_cast<double>(h & 0xffffu) / 65535.0;
}

RampedNote applyRampToNote(const PitchPointList& original, double start, double length, std::int32_t index,
                           const RampSettings& settings)
{
    RampedNote out{ original, start, length };
    const double t = settings.rampTime;
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(start) || !(t >= 0.0) || !std::isfinite(t))
        return out;

    // The curve is read from a sorted copy, as the front and back tests below rely on time order.
    PitchPointList p = original;
    sortByTime(p);
    const auto at = [&p](double x) { return evaluatePitchCurve(p, x); };
    const double g = settings.randomDepth ? rampDepthFactor(index, settings.randomSeed) : 1.0;

    PitchPointList result;
    PitchPointList ramp;
    double c = 0.0;
    // Pulls the ramp's values towards the join pitch c, so a point at c stays there. With c = 2
    // and g = 0.5, a value of -1.5 becomes 0.25. It reads c and ramp by reference and must run
    // after both are set.
    const auto pullRamp = [&]() {
        if (g < 0.999)
            for (auto& q : ramp)
                q.p = (q.p - c) * g + c;
    };

    if (settings.extendMidi)
    {
        const double b = length + t;
        // Share of the longer note that the old one fills: 1 beat plus a TIME of 0.25 gives b =
        // 1.25 and h = 0.8.
        const double h = length / b;
        if (settings.atEnd)
        {
            c = at(1.0);
            ramp = buildRampPoints(settings, b, c);
            pullRamp();
            if (p.empty())
                result.push_back(pitchPointAt(0.0, 0.0));
            else if (p.front().t > 0.01)
                result.push_back(pitchPointAt(0.0, at(0.0)));
            for (auto q : p)
            {
                // With h = 0.8 a point at 0.5 moves to 0.4. Only the x handles shrink, because
                // pitch is not rescaled.
                q.t *= h;
                q.hix *= h;
                q.hox *= h;
                result.push_back(q);
            }
            // Holds the old end pitch up to the join, so the curve does not slide early towards
            // the ramp's first value.
            result.push_back(pitchPointAt(h, c));
            result.insert(result.end(), ramp.begin(), ramp.end());
            out.start = start;
        }
        else
        {
            c = at(0.0);
            ramp = buildRampPoints(settings, b, c);
            pullRamp();
            result = ramp;
            for (auto q : p)
            {
                // The old points move behind the ramp: with h = 0.8 and t / b = 0.2, a point at
                // 0.5 lands at 0.6. The earlier start keeps them at the same beats as before.
                q.t = h * q.t + t / b;
                q.hix *= h;
                q.hox *= h;
                result.push_back(q);
            }
            out.start = start - t;
        }
        out.len = b;
    }
    else
    {
        const double r = std::min(length, t) / length;
        if (settings.atEnd)
        {
            c = at(1.0 - r);
            ramp = buildRampPoints(settings, length, c);
            pullRamp();
            // Points under the ramp are dropped, along with those less than 0.005 before it. With
            // r = 0.25, the points before 0.745 stay.
            for (const auto& q : p)
                if (q.t < 1.0 - r - 0.005)
                    result.push_back(q);
            if (result.empty() || result.front().t > 0.01)
                result.insert(result.begin(), pitchPointAt(0.0, at(0.0)));
            result.insert(result.end(), ramp.begin(), ramp.end());
        }
        else
        {
            c = at(r);
            ramp = buildRampPoints(settings, length, c);
            pullRamp();
            result = ramp;
            for (const auto& q : p)
                if (q.t > r + 0.005)
                    result.push_back(q);
            // If nothing is left near the end, a point with the old end pitch is added so that the
            // curve still spans the note.
            if (result.empty() || result.back().t < 0.99)
                result.push_back(pitchPointAt(1.0, at(1.0)));
        }
    }

    // The stable sort keeps points with equal times in the order they were added, which preserves
    // a step at the join.
    sortByTime(result);
    out.points = std::move(result);
    return out;
}

void applyRampToNote(NoteData& note, const PitchPointList& points, double start, double length, std::int32_t index,
                     const RampSettings& settings)
{
    RampedNote r = applyRampToNote(points, start, length, index, settings);
    // Compared before note.PP is replaced, so the result also holds when `points` refers to the
    // note's own list.
    const bool sizeChanged = r.points.size() != points.size();
    note.PP = std::move(r.points);
    note.start = r.start;
    note.len = r.len;
    if (sizeChanged)
        note.remapLfoAnchors();
}

std::string formatRampTime(double beats, double tempoBpm)
{
    const double tempo = tempoBpm > 0.0 && std::isfinite(tempoBpm) ? tempoBpm : 120.0;
    const double ms = std::isfinite(beats) ? 60.0 / tempo * beats * 1000.0 : 0.0;
    // From 999.5 on, rounding would print "1000ms", so the seconds form takes over. The lower
    // bound keeps llround within its range.
    if (ms < 999.5)
        return std::to_string(std::llround(std::max(ms, -1e12))) + "ms";

    const double s = ms / 1000.0;
    char text[64];
    // Seconds that round to 10.00 take the one-decimal form.
    if (s < 9.995)
    {
        std::snprintf(text, sizeof(text), "%.2f", s);
        std::string t = text;
        // Stops at three characters, so one decimal always remains: "1.50" becomes "1.5" and
        // "2.00" becomes "2.0".
        while (t.size() > 3 && t.back() == '0')
            t.pop_back();
        return t + "s";
    }
    std::snprintf(text, sizeof(text), "%.1f", s);
    return std::string(text) + "s";
}

}  // namespace tq
