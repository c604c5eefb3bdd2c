#include "analysis/NoiseRiseStarts.h"

#include "analysis/ClassicNoiseFloor.h"
#include "analysis/ClassicNoteEdits.h"
#include "analysis/NoiseFloor.h"
#include "analysis/NoteBuilderEdits.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// dB the partials may climb again walking back from the start before what sounds there is taken
// for another sound than the tone's own rise (a note before it, a burst).
constexpr double kTroughDb = 6.0;
// How far over the noise's mean square the input may lie just before the rise.
constexpr double kNoiseAloneShare = 2.0;
// Seconds a start may move back to where its tone rose out of the noise.
constexpr double kReach = 0.3;

double hzOf (int key) noexcept { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

} // namespace

NoiseFloor riseFloorOf (const NoiseFloor& floor, double rate)
{
    if (! floor.present() || ! (rate > 0.0))
        return {};
    const int window = powerOfTwoBlock (0.023, rate);
    return floor.resized (window, 2 * window);
}

double riseOutOfNoise (const float* x, std::int64_t count, double rate, const NoiseFloor& floor, double hz, double start,
                       double earliest)
{
    if (! floor.present() || x == nullptr || count <= 0 || ! (rate > 0.0) || ! (hz > 0.0) || ! (start > earliest))
        return start;
    const auto overDb = [&] (double t) {
        return partialsOverWindowNoiseDb (x, count, rate, static_cast<std::int64_t> (std::llround (t * rate)), hz, floor);
    };
    const double atStart = overDb (start);
    if (atStart < kOverFloorDb)
        return start;
    // (what sounds just before the window the rise begins in is the noise alone, within twice its
    // power: not another note the scan left out, or its ring)
    const auto noiseAloneBefore = [&] (double t) {
        const auto b = static_cast<std::int64_t> (std::llround (t * rate)) - floor.window / 2, a = b - floor.window;
        if (a < 0 || b > count || ! (floor.meanSquare > 0.0))
            return false;
        double sum = 0.0;
        for (auto i = a; i < b; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return sum / static_cast<double> (b - a) <= kNoiseAloneShare * floor.meanSquare;
    };
    // (the noise alone before the rise, over a window's length: a ring or a tone sinking towards
    // the floor dips under it now and then)
    constexpr int kUnderSteps = 4;
    const double step = floor.window / (kUnderSteps * rate);
    double from = start, trough = start, least = atStart;
    int under = 0;
    for (double t = start - step; t > earliest; t -= step)
    {
        const double db = overDb (t);
        if (db < kOverFloorDb)
        {
            if (++under >= kUnderSteps)
                return noiseAloneBefore (from) ? from : start;
            continue;
        }
        under = 0;
        // (a sound before the tone's own rise: the tone rose out of the trough between them)
        if (db > least + kTroughDb)
            return noiseAloneBefore (trough) ? trough : start;
        if (db < least)
        {
            least = db;
            trough = t;
        }
        from = t;
    }
    return start;
}

void startNotesOverTheNoise (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (notes.empty() || q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0))
        return;
    const auto floor = riseFloorOf (inputNoiseFloor (q), q.inputRate);
    if (! floor.present())
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    double endsBefore = -1e9;
    for (auto& n : notes)
    {
        const double t = secondsOf (n.start), ends = secondsOf (n.start + n.length);
        const double earliest = std::max (t - kReach, endsBefore);
        endsBefore = std::max (endsBefore, ends);
        if (earliest >= t)
            continue;
        const double at = riseOutOfNoise (q.input, q.inputCount, q.inputRate, floor, hzOf (n.pitch), t, earliest);
        if (at < t)
            startNoteAt (n, q.inputStartBeat + at * bps);
    }
}

void startNotesOverTheNoise (std::vector<ExtractedNote>& notes, const float* x, std::int64_t count, double rate, double tempo,
                             double startBeat)
{
    if (notes.empty() || x == nullptr || count <= 0 || ! (rate > 0.0) || ! (tempo > 0.0))
        return;
    const int window = powerOfTwoBlock (0.093, rate);
    const auto noise = measureNoiseFloor (x, count, window, window / 8, 2 * window, rate);
    if (! noise.present() || noise.betweenPartials || ! (noise.meanSquare > 0.0))
        return;
    const auto floor = riseFloorOf (noise, rate);
    const double bps = tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    std::vector<size_t> order (notes.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return notes[a].startBeat < notes[b].startBeat; });
    double endsBefore = -1e9;
    for (const auto k : order)
    {
        auto& n = notes[k];
        const double t = secondsOf (n.startBeat), ends = secondsOf (n.startBeat + n.lengthBeats);
        const double earliest = std::max (t - kReach, endsBefore);
        endsBefore = std::max (endsBefore, ends);
        if (earliest >= t)
            continue;
        const double hz = 440.0 * std::pow (2.0, (n.pitch + n.centsOffset / 100.0 - 69.0) / 12.0);
        const double at = riseOutOfNoise (x, count, rate, floor, hz, t, earliest);
        if (at < t)
            startNoteEarlier (n, startBeat + at * bps);
    }
}

} // namespace tq
