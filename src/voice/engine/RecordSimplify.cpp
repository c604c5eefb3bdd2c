/*
 * Reduces the curves of a recorded note in place, and single controller lanes on request. The
 * pitch curve takes one of three routes: around captured LFO regions, by Douglas-Peucker, or by
 * the musical reduction in simplifyCurvePoints. The three expression lanes then go through
 * simplifyLanePoints, which may finish with polishLanePoints. Strengths are turned into tolerances
 * first, and the note's curvesChanged flag makes a second call do nothing until it is set again.
 */
#include "voice/engine/RecordSimplify.h"

#include "voice/engine/CurvePointAccess.h"
#include "voice/engine/CurveReducer.h"
#include "voice/engine/TakePolish.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Longer lists first get a tight Douglas-Peucker pass, so that the musical reduction has fewer
// points to work through.
constexpr std::size_t kPreThinAbove = 4000;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Musical reduction that leaves the points of the note's pitch-LFO regions as they are.
void reduceAroundRegions(NoteData& note, const CurveSimplifyOptions& options)
{
    // Region ends count as inside, with the same 1e-9 slack as the index search at the end of this
    // function; a boundary point that was reduced away could not be found there.
    auto inside = [&note](double t) {
        for (const auto& r : note.LFO)
            if (t >= r.t0 - 1e-9 && t <= r.t1 + 1e-9)
                return true;
        return false;
    };

    // run gathers consecutive points outside the regions and flush reduces them as a curve of
    // their own. Runs of three points or fewer pass unchanged.
    PitchPointList out, run;
    auto flush = [&] {
        if (run.size() > 3)
            run = simplifyCurvePoints(run, options);
        out.insert(out.end(), run.begin(), run.end());
        run.clear();
    };
    for (const auto& p : note.PP)
    {
        if (inside(p.t))
        {
            // The pending run has to go out before the region point, or the output would lose its
            // time order.
            flush();
            out.push_back(p);
        }
        else
            run.push_back(p);
    }
    flush();

    // Crowded points that lie on the line through their neighbours go.
    const double len = note.len;
    // The floor of 0.08 semitones applies until lineTolerance exceeds about 0.067: a tolerance of
    // 0.004 gives 0.08, one of 0.08 gives 0.096.
    const double lineLimit = std::max(1.2 * options.lineTolerance, 0.08);
    bool removed = true;
    // Erasing a point gives its neighbours new gaps and a new connecting line, so passes repeat
    // until one removes nothing.
    while (removed && out.size() > 2)
    {
        removed = false;
        for (std::size_t i = 1; i + 1 < out.size();)
        {
            const auto &a = out[i - 1], &b = out[i], &c = out[i + 1];
            if (!inside(b.t))
            {
                // Times are fractions of the note, so the gaps are multiplied by its length to
                // compare them in beats. One close neighbour is enough to make a point a
                // candidate.
                const double g1 = (b.t - a.t) * len, g2 = (c.t - b.t) * len;
                if (std::min(g1, g2) <= options.minSegmentBeats
                    && std::abs(b.p - curvepoint::lineAt(a.t, a.p, c.t, c.p, b.t)) <= lineLimit)
                {
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                    continue;
                }
            }
            ++i;
        }
    }

    note.PP = std::move(out);
    for (auto& r : note.LFO)
    {
        // The old indices refer to the replaced list. With several points at one time, ai0 takes
        // the first and ai1 the last; -1 stays when no point lies at that end.
        r.ai0 = r.ai1 = -1;
        for (std::size_t i = 0; i < note.PP.size(); ++i)
        {
            if (r.ai0 < 0 && std::abs(note.PP[i].t - r.t0) <= 1e-9)
                r.ai0 = static_cast<int>(i);
            if (std::abs(note.PP[i].t - r.t1) <= 1e-9)
                r.ai1 = static_cast<int>(i);
        }
    }
}

}  // namespace

void RecordSimplify(NoteData& note, bool highSampleCapture, int mode, double gridBeats, double pitchStrength,
                    double exprStrength, bool lfosCaptured)
{
    if (note.curvesChanged == 0)
        return;
    // Cleared before the mode is checked, so a call with simplification off uses up the flag too.
    note.curvesChanged = 0;
    if (mode != kSimplifyMusical && mode != kSimplifyGeometric)
        return;

    const double s = finiteOr(pitchStrength, 0.0);
    // The factor grows from 1 to 10 with strength: 0.5 gives about 3.16 and a lineTolerance of
    // about 0.025. The limit to 0..1 covers the exponent alone; the linear formulas below take s
    // as it is.
    const double power = std::pow(10.0, std::clamp(s, 0.0, 1.0));
    CurveSimplifyOptions o;
    o.plateauTolerance = highSampleCapture ? 0.04 : 0.04 + 0.06 * s;
    o.minPlateauBeats = 0.1;
    o.extremumTolerance = highSampleCapture ? 0.05 : 0.06 + 0.3 * s;
    o.lineTolerance = highSampleCapture ? 0.004 : 0.008 * power;
    o.gridBeats = finiteOr(gridBeats, 0.0);
    o.minSegmentBeats = 0.015 + 0.05 * s;
    o.gridSnapBeats = 0.045;
    o.noteStartBeats = note.start;
    o.noteLengthBeats = note.len;
    o.lineFirstDelta = 0.3;
    const double geometricTolerance = highSampleCapture ? 0.002 : 0.008 * power;

    // Beat positions depend on start and length, so a non-finite value in either leaves pitch and
    // lanes untouched.
    const bool noteUsable = std::isfinite(note.start) && std::isfinite(note.len);
    if (noteUsable && curvepoint::isUsable(note.PP))
    {
        if (lfosCaptured)
        {
            // With captured regions, geometric mode leaves the pitch curve whole, because
            // Douglas-Peucker here knows nothing of the regions and could drop their points.
            if (mode == kSimplifyMusical && !note.LFO.empty() && note.PP.size() > 3)
                reduceAroundRegions(note, o);
        }
        else if (mode == kSimplifyGeometric || note.PP.size() < 4)
        {
            if (note.PP.size() >= 3)
                note.PP = reduceByDouglasPeucker(note.PP, geometricTolerance);
        }
        else
        {
            PitchPointList points = note.PP;
            if (points.size() > kPreThinAbove)
            {
                PitchPointList thinned = reduceByDouglasPeucker(points, 0.002);
                if (thinned.size() > 1)
                    points = std::move(thinned);
            }
            note.PP = simplifyCurvePoints(points, o);
        }
    }

    // Lanes are handled even when the pitch curve was skipped as too short or unusable. An LFO
    // counts only for the lane whose type it carries.
    for (int type = 0; type < 3 && noteUsable; ++type)
    {
        const bool laneHasLfo = std::any_of(note.ExprLFO.begin(), note.ExprLFO.end(),
                                            [type](const ExprLfo& r) { return r.type == type; });
        simplifyLanePoints(note.expressionList(type), mode, exprStrength, note.start, note.len, o.gridBeats, laneHasLfo,
                           highSampleCapture, 1.0, 0.0);
    }
}

// Works on a copy and replaces points at the very end, so an early return leaves the lane as it
// was. Two points are already minimal.
void simplifyLanePoints(CCPointList& points, int mode, double strength, double noteStartBeats,
                        double noteLengthBeats, double gridBeats, bool laneHasLfo, bool highSampleCapture,
                        double scale, double maxHoldBeats)
{
    if (points.size() <= 2 || (mode != kSimplifyMusical && mode != kSimplifyGeometric) || !curvepoint::isUsable(points))
        return;
    const double s = finiteOr(strength, 0.0);
    scale = finiteOr(scale, 1.0);

    const std::size_t originalCount = points.size();
    CCPointList work = points;
    if (work.size() > kPreThinAbove)
    {
        CCPointList thinned = reduceByDouglasPeucker(work, 0.0015);
        if (thinned.size() > 1)
            work = std::move(thinned);
    }

    // Shared by both modes; strength 0.5 at scale 1 gives 0.033. scale stretches the value
    // tolerances below, while lengths in beats stay fixed.
    const double lineTolerance = (highSampleCapture ? 0.002 : 0.008 + 0.05 * s) * scale;
    CCPointList result;
    if (mode == kSimplifyGeometric || work.size() < 4)
        result = reduceByDouglasPeucker(work, lineTolerance);
    else
    {
        CurveSimplifyOptions o;
        o.plateauTolerance = (0.02 + 0.03 * s) * scale;
        o.minPlateauBeats = 0.1;
        o.extremumTolerance = (0.05 + 0.18 * s) * scale;
        o.lineTolerance = lineTolerance;
        o.gridBeats = finiteOr(gridBeats, 0.0);
        o.minSegmentBeats = 0.03;
        o.gridSnapBeats = 0.045;
        o.noteStartBeats = noteStartBeats;
        o.noteLengthBeats = noteLengthBeats;
        o.lineFirstDelta = (0.05 + 0.07 * s) * scale;
        result = simplifyCurvePoints(work, o);

        // Polishing turns movement within holdTolerance into a flat hold, which would erase a
        // shallow LFO, so such lanes skip it.
        if (!laneHasLfo && result.size() >= 2)
        {
            LanePolishOptions p;
            p.holdTolerance = (0.04 + 0.05 * s) * scale;
            p.lineFirstDelta = (0.05 + 0.07 * s) * scale;
            p.lineRms = (0.03 + 0.05 * s) * scale;
            p.maxError = (0.06 + 0.07 * s) * scale;
            p.errorPerChange = 0.1 * scale;
            p.spikeHeight = 0.18 * scale;
            p.minHoldBeats = 0.12;
            p.edgeSnap = 0.05;
            p.noteLengthBeats = noteLengthBeats;
            p.maxHoldBeats = maxHoldBeats;
            polishLanePoints(result, p);
        }
    }
    // A result that has shrunk below two points or outgrown the input is discarded.
    if (result.size() >= 2 && result.size() <= originalCount)
        points = std::move(result);
}

}  // namespace tq
