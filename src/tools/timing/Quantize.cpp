/*
 * Moves notes toward a rhythmic grid while keeping chords together and, on request, played ends or
 * midpoints. quantizeNotes first settles the grid divisions, guessing them from the notes where
 * asked, then orders the notes by start and computes one shift for each. Chord members then share
 * a shift, and only after that are starts and lengths rewritten, so shifts and chord runs are
 * judged on the original starts. gridMove supplies both start and end pulls, and findScoopArrival
 * the point of a gliding note that should meet the grid. Times and lengths are in beats.
 */
#include "tools/timing/Quantize.h"

#include "tools/generators/EngineHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace tq
{

namespace
{

using engine::clampOrLow;
using engine::isFinite;

// The grid a time is pulled toward: straight points h, m, h + G of each step pair (m placed
// by the swing) and the triplet points G / 3 apart.
struct Grid
{
    double step = 0.25;
    double swing = 0.0;
    std::int32_t tupletMode = 0;
    double window = 1.0;
};

struct StraightPoint
{
    double target = 0.0;
    double halfGap = 0.0;
};

// Swing moves only the middle point of a pair: with step 0.25 and swing 1 the pair from 0 has
// points 0, 0.333 and 0.5, and halfGap is 0.333 before the middle and 0.167 after it. The strict
// comparisons give a tie to the earlier point.
StraightPoint nearestStraightPoint(double f, double step, double swing)
{
    const double g = 2.0 * step;
    const double h = std::floor(f / g) * g;
    const double m = h + (0.5 + swing / 6.0) * g;

    StraightPoint p;
    double distance;
    if (std::abs(f - h) > std::abs(f - m))
    {
        p.target = m;
        distance = std::abs(f - m);
    }
    else
    {
        p.target = h;
        distance = std::abs(f - h);
    }
    if (std::abs(f - (h + g)) < distance)
        p.target = h + g;
    p.halfGap = f <= m ? m - h : h + g - m;
    return p;
}

// Returns the full signed distance to the chosen point, or 0 outside the catch window; callers
// scale it by their strength. With step 0.25, no swing and a straight grid, 1.1 gives -0.1 at
// window 1 (limit 0.125) but 0 at window 0.5 (limit 0.0625).
double gridMove(double f, const Grid& grid)
{
    const StraightPoint straight = nearestStraightPoint(f, grid.step, grid.swing);
    const double third = 2.0 * grid.step / 3.0;
    const double triplet = std::round(f / third) * third;

    bool useTriplet = grid.tupletMode == 1;
    // The triplet point must be less than half as far away as the straight one: 1.15 on 0.25 steps
    // is 0.1 from 1.25 but only 0.017 from 1.167, so it goes to the triplet.
    if (grid.tupletMode == 2)
        useTriplet = std::abs(triplet - f) < 0.5 * std::abs(straight.target - f);

    const double target = useTriplet ? triplet : straight.target;
    const double reach = useTriplet ? third * 0.5 : std::max(straight.halfGap * 0.5, 1e-9);
    const double move = target - f;
    return std::abs(move) > grid.window * reach ? 0.0 : move;
}

// Settings whose numbers are not finite fall back to the values that move nothing unexpected.
QuantizeSettings finiteSettings(const QuantizeSettings& s)
{
    QuantizeSettings out = s;
    const auto keep = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    out.startStrength = keep(s.startStrength, 0.0f);
    out.endStrength = keep(s.endStrength, 0.0f);
    out.window = keep(s.window, 1.0f);
    out.swing = keep(s.swing, 0.0f);
    return out;
}

bool hasFiniteTime(const NoteData& n) { return isFinite(n.start) && isFinite(n.len); }

}  // namespace

std::int32_t inferQuantizeDivision(const std::vector<NoteData>& notes, const QuantizeSettings& settings,
                                   bool useEnds)
{
    std::vector<double> times;
    times.reserve(notes.size());
    for (const auto& n : notes)
        if (hasFiniteTime(n))
            times.push_back(useEnds ? n.start + n.len : n.start);
    const std::size_t n = times.size();
    if (n == 0)
        return 4;

    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    const bool coarse = n > 3 && *hi - *lo >= 2.0;
    const double swing = std::isfinite(settings.swing) ? settings.swing : 0.0;

    for (const std::int32_t division : { 1, 2, 4, 8 })
    {
        if (division < 4 && !coarse)
            continue;
        const double step = 1.0 / division;
        // At divisions 4 and 8 this band covers 70 % of the line, so evenly scattered times would
        // fall short of the 85 % needed.
        const double tolerance = std::min(0.0875, 0.35 * step);
        std::size_t count = 0;
        for (const double t : times)
            if (std::abs(nearestStraightPoint(t, step, swing).target - t) <= tolerance)
                ++count;
        // Whole-number arithmetic avoids rounding at the limit: 6 of 7 times pass (600 against
        // 595), 3 of 4 do not.
        if (count * 100 >= n * 85)
            return division;
    }
    return 4;
}

double findScoopArrival(const NoteData& note, double maxFraction)
{
    if (note.PP.size() < 2 || !(note.len > 1e-9))
        return 0.0;

    const auto pitchAt = [&note](double x) { return note.getPitchOffsetAtTime(note.start + x * note.len); };

    std::array<double, 8> samples{};
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = pitchAt(0.50 + 0.04 * static_cast<double>(k));
    std::sort(samples.begin(), samples.end());
    if (samples.back() - samples.front() > 0.3)
        return 0.0;
    // The median of the eight samples, taken between 50 % and 78 % of the note, stands for the
    // steady pitch.
    const double steady = (samples[3] + samples[4]) / 2.0;

    const double first = pitchAt(0.0);
    if (std::abs(first - steady) < 0.5)
        return 0.0;

    const double limit = clampOrLow(maxFraction, 0.025, 0.6);
    const double direction = steady > first ? 1.0 : -1.0;
    double previous = first;
    int steps = 0;
    int good = 0;
    // Walks in steps of 2.5 % of the note; the 1e-12 lets a limit that is itself a step count
    // despite rounding.
    for (int k = 1; k * 0.025 <= limit + 1e-12; ++k)
    {
        const double x = k * 0.025;
        const double v = pitchAt(x);
        if ((v - previous) * direction >= -0.02)
            ++good;
        const double next = pitchAt(x + 0.025);
        // Arrived means near the steady pitch with two quiet steps following, so a glide merely
        // passing through does not count. At least three quarters of the steps so far must also
        // have headed that way, or the search ends with 0: at k = 4 that is 3 of 4.
        if (std::abs(v - steady) <= 0.12 && std::abs(next - v) <= 0.08 && std::abs(pitchAt(x + 0.05) - next) <= 0.08)
            return 4 * good >= 3 * (steps + 1) ? x : 0.0;
        ++steps;
        previous = v;
    }
    return 0.0;
}

QuantizeResult quantizeNotes(std::vector<NoteData> notes, const QuantizeSettings& rawSettings, double tempoBpm)
{
    const QuantizeSettings settings = finiteSettings(rawSettings);
    QuantizeResult result;

    std::int32_t a = settings.startDivision;
    std::int32_t b = settings.endDivision;
    if (settings.enabled)
    {
        if (settings.inferStart)
            a = inferQuantizeDivision(notes, settings, false);
        if (settings.inferEnd)
            b = inferQuantizeDivision(notes, settings, true);
    }
    if (notes.empty())
        return result;
    result.startDivisionUsed = a;
    result.endDivisionUsed = b;

    // Notes without a finite place in time stay as they are, after the others.
    const auto firstUnplaced = std::stable_partition(notes.begin(), notes.end(), hasFiniteTime);
    const auto placed = static_cast<std::size_t>(firstUnplaced - notes.begin());
    // Needs the partition above, since a NaN start would break the ordering std::sort depends on.
    std::sort(notes.begin(), firstUnplaced, [](const NoteData& x, const NoteData& y) { return x.start < y.start; });

    // Taken after sorting, so index j means the same note here and in startShifts.
    std::vector<double> before(notes.size());
    for (std::size_t j = 0; j < notes.size(); ++j)
        before[j] = notes[j].start;

    if (settings.enabled && placed > 0)
    {
        const double startStep = 1.0 / std::max(a, 1);
        const double endStep = 1.0 / std::max(b, 1);
        const Grid startGrid{ startStep, settings.swing, settings.tupletMode, settings.window };
        const Grid endGrid{ endStep, settings.swing, settings.tupletMode, settings.window };

        std::vector<double> shifts(placed, 0.0);
        for (std::size_t j = 0; j < placed; ++j)
        {
            const NoteData& n = notes[j];
            // 160 ms as a share of the note: at 120 bpm that is 0.32 beats, so 0.32 of a one-beat
            // note.
            const double search = tempoBpm > 1.0 ? tempoBpm * 0.16 / 60.0 / std::max(n.len, 1e-9) : 0.35;
            const double arrival = settings.scoopAnchor && settings.startStrength > 1e-4f ? findScoopArrival(n, search) : 0.0;
            shifts[j] = settings.startStrength * gridMove(n.start + arrival * n.len, startGrid);
        }

        if (settings.chordLock)
        {
            // A chord is a run of starts each within w of the one before (a strum stays whole);
            // its notes all take the smallest shift among them.
            const double w = std::min(0.45 * startStep, 0.1);
            std::size_t groupStart = 0;
            // Runs one past the last placed note so that the final run is closed too.
            for (std::size_t j = 1; j <= placed; ++j)
            {
                if (j < placed && notes[j].start - notes[j - 1].start <= w)
                    continue;
                if (j - groupStart >= 2)
                {
                    const auto size = static_cast<std::int32_t>(j - groupStart);
                    result.chordNotes += size;
                    result.smallestRun = result.chordRuns == 0 ? size : std::min(result.smallestRun, size);
                    result.largestRun = std::max(result.largestRun, size);
                    ++result.chordRuns;
                    std::size_t pick = groupStart;
                    // On a straight grid of 0.25 steps at strength 0.8, starts 1.02 and 1.10 have
                    // shifts -0.016 and -0.08, and both take -0.016.
                    for (std::size_t k = groupStart + 1; k < j; ++k)
                        if (std::abs(shifts[k]) < std::abs(shifts[pick]))
                            pick = k;
                    std::fill(shifts.begin() + static_cast<std::ptrdiff_t>(groupStart),
                              shifts.begin() + static_cast<std::ptrdiff_t>(j), shifts[pick]);
                }
                groupStart = j;
            }
        }

        const double minLen = 0.25 * std::min(startStep, endStep);
        for (std::size_t j = 0; j < placed; ++j)
        {
            NoteData& n = notes[j];
            const double length = n.len;
            const double newStart = std::max(n.start + shifts[j], 0.0);
            const double end = n.start + length;
            // With an anchored end or midpoint the old end is kept and the length absorbs the
            // start's shift; otherwise the end travels with the start.
            double t = settings.anchorEnd || settings.anchorMiddle ? end : newStart + length;
            if (settings.endStrength > 1e-4f && length > minLen + 1e-12)
            {
                const double v = gridMove(t, endGrid);
                if (v != 0.0)
                    t = std::max(t + settings.endStrength * v, newStart + minLen);
            }
            // Keeps a note from vanishing when its start passes a held end; one already below
            // minLen has its own length as the floor, though never under 1/32 beat.
            const double newLength = std::max(t - newStart, std::max(std::min(length, minLen), 0.03125));

            if (settings.anchorMiddle && newLength > 1e-9)
            {
                // Where the old midpoint falls in the resized note: 1.1 to 2.1 becoming 1.0 to 2.1
                // puts 1.6 at 0.545. This has to be worked out before n.start is overwritten
                // below.
                const double c = ((n.start + end) / 2.0 - newStart) / newLength;
                if (c > 0.02 && c < 0.98 && std::abs(c - 0.5) > 1e-6)
                    n.warpCurveTimes({ { 0.5, c } });
            }
            if (std::abs(newStart - n.start) > 1e-9 || std::abs(newLength - length) > 1e-9)
                ++result.movedNotes;
            n.start = newStart;
            n.len = newLength;
        }
    }

    result.startShifts.resize(notes.size());
    for (std::size_t j = 0; j < notes.size(); ++j)
        result.startShifts[j] = j < placed ? notes[j].start - before[j] : 0.0;
    result.notes = std::move(notes);
    return result;
}

}  // namespace tq
