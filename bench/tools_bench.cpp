// Costs of the timing engines on what the Quantize dialog previews on every knob change.

#include "tools/timing/Quantize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{

// Notes played a little off a sixteenth grid; every other one scoops into its pitch from
// below, the rest bend gently; each curve has 9 points.
std::vector<tq::NoteData> makePlayedNotes(int count)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.06, 0.06);
    std::vector<tq::NoteData> notes;
    notes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 48 + i % 24;
        n.start = std::max(0.0, i * 0.25 + jitter(rng));
        n.len = 0.2 + (i % 5) * 0.15;
        const bool scoop = i % 2 == 0;
        for (int k = 0; k <= 8; ++k)
        {
            const double t = k / 8.0;
            tq::PitchPoint p;
            p.t = t;
            p.p = scoop ? (t < 0.125 ? -2.0 + 16.0 * t : 0.0) : 0.1 * std::sin(t * 6.0 + i);
            n.PP.push_back(p);
        }
        notes.push_back(std::move(n));
    }
    return notes;
}

void BM_QuantizeAuto(benchmark::State& state)
{
    const auto notes = makePlayedNotes(static_cast<int>(state.range(0)));
    const tq::QuantizeSettings settings;  // Auto grids, chord lock, scoop anchoring
    for (auto _ : state)
    {
        auto r = tq::quantizeNotes(notes, settings, 120.0);
        benchmark::DoNotOptimize(r.notes.data());
    }
}
BENCHMARK(BM_QuantizeAuto)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_QuantizeEndsAndMiddle(benchmark::State& state)
{
    const auto notes = makePlayedNotes(static_cast<int>(state.range(0)));
    tq::QuantizeSettings settings;
    settings.tupletMode = 2;
    settings.endStrength = 0.5f;
    settings.anchorMiddle = true;
    for (auto _ : state)
    {
        auto r = tq::quantizeNotes(notes, settings, 120.0);
        benchmark::DoNotOptimize(r.notes.data());
    }
}
BENCHMARK(BM_QuantizeEndsAndMiddle)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
