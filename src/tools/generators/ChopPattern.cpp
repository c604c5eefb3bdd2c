/*
 * Finds cut positions by integrating the speed curve into a table of running totals and reading
 * that table backwards to see where in the note a given total is reached. Slice mode divides the
 * total into equal shares. In rhythm mode the total counts loop repetitions, and each hit's start
 * and end are mapped back to the note. buildChopPattern serves both modes and gets its rhythm
 * pieces from computeSliceTimes.
 */
#include "tools/generators/ChopPattern.h"

#include "model/CurveEval.h"
#include "tools/generators/EngineHelpers.h"

#include <array>
#include <cmath>

namespace tq
{

namespace
{

using engine::clampOrLow;
using SpeedTable = std::array<double, 257>;

// Slice counts beyond this are taken as this: a damaged count must not exhaust memory.
constexpr std::int32_t kMaxSlices = 65536;

// Samples the middle of each of 256 strips. The positive floor passed by the callers keeps the
// totals rising even where the curve is 0, which inverseSpeed relies on.
SpeedTable cumulativeSpeed(const CCPointList& curve, double floor, double scale)
{
    SpeedTable cum{};
    for (int i = 0; i < 256; ++i)
    {
        const double s = evaluatePointCurveClamped(curve, (i + 0.5) / 256.0);
        cum[static_cast<std::size_t>(i + 1)] = cum[static_cast<std::size_t>(i)] + clampOrLow(s, floor, 4.0) * scale / 256.0;
    }
    return cum;
}

// Note time at which the cumulative speed reaches y; 1 when it never does.
double inverseSpeed(const SpeedTable& cum, double y)
{
    // The first strip whose end reaches y contains the answer, refined linearly; the tiny addend
    // prevents a division by zero.
    for (std::size_t k = 0; k < 256; ++k)
        if (cum[k + 1] >= y)
            return (static_cast<double>(k) + (y - cum[k]) / (cum[k + 1] - cum[k] + 1e-12)) / 256.0;
    return 1.0;
}

const ChopRhythm* selectedRhythm(const ChopSettings& settings, const std::vector<ChopRhythm>& rhythms)
{
    if (settings.selectedRhythm < 0 || static_cast<std::size_t>(settings.selectedRhythm) >= rhythms.size())
        return nullptr;
    return &rhythms[static_cast<std::size_t>(settings.selectedRhythm)];
}

}  // namespace

CCPointList ChopSettings::flatCurve() { return { engine::ccPointAt(0.0, 1.0), engine::ccPointAt(1.0, 1.0) }; }

std::vector<ChopRange> computeSliceTimes(const ChopSettings& settings, const std::vector<ChopRhythm>& rhythms)
{
    std::vector<ChopRange> pieces;
    const ChopRhythm* rhythm = selectedRhythm(settings, rhythms);
    if (settings.mode != 1 || rhythm == nullptr || rhythm->hits.empty() || !(rhythm->lengthBeats >= 0.001))
        return pieces;

    const double rate = clampOrLow(settings.rate, 0.1, 1e6);
    const SpeedTable cum = cumulativeSpeed(settings.speedCurve, 0.01, rate);
    const double total = cum[256];
    if (!(total >= 0.001))
        return pieces;

    const double cycles = std::ceil(total);
    const double len = rhythm->lengthBeats;
    int visited = 0;
    // Counts a partial last repetition too. The limit of 500 hits is tested between repetitions,
    // so one already begun is finished.
    for (int j = 0; j < cycles && visited < 500; ++j)
    {
        for (const auto& hit : rhythm->hits)
        {
            // At rate 2 with a flat speed of 1 the total is 2, so a hit at beat 1 of 4 falls at
            // 0.25 and 1.25, which is 0.125 and 0.625 of the note.
            const double l = hit.onset / len + j;
            // Relies on the hits being sorted by onset: no later one can fit either.
            if (l >= total)
                break;
            const double m = std::min(total, hit.end / len + j);
            const double a = clampOrLow(inverseSpeed(cum, l), 0.0, 1.0);
            const double b = clampOrLow(inverseSpeed(cum, m), 0.0, 1.0);
            if (b > a + 0.001)
                pieces.push_back({ a, b });
            ++visited;
        }
    }
    return pieces;
}

std::vector<double> buildChopPattern(const ChopSettings& settings, const std::vector<ChopRhythm>& rhythms)
{
    std::vector<double> pattern;
    if (settings.mode == 1)
    {
        const auto pieces = computeSliceTimes(settings, rhythms);
        if (pieces.empty())
            return pattern;
        pattern.reserve(pieces.size() * 2 + 2);
        pattern.push_back(0.0);
        // A piece starting at 0 repeats the leading 0, so piece i is always at entries 2i + 1 and
        // 2i + 2.
        for (const auto& p : pieces)
        {
            pattern.push_back(p.s);
            pattern.push_back(p.e);
        }
        if (pattern.back() < 1.0)
            pattern.push_back(1.0);
        return pattern;
    }

    const std::int32_t n = std::min(settings.slices, kMaxSlices);
    if (n < 2)
        return pattern;
    const SpeedTable cum = cumulativeSpeed(settings.speedCurve, 0.05, 1.0);
    const double total = cum[256];
    if (!(total >= 0.001))
        return pattern;
    // Equal shares of the total make slices shorter where the speed is higher. Speed 2 over the
    // first half and 1 over the second totals 1.5, so two slices meet at 0.75, which is 0.375 of
    // the note.
    pattern.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 0; i <= n; ++i)
        pattern.push_back(inverseSpeed(cum, (static_cast<double>(i) / n) * total));
    return pattern;
}

}  // namespace tq
