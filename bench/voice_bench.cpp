// Costs of the take clean-up passes on one densely recorded note: LFO capture, take
// simplification and take polish, alone and as the take drain runs them.

#include "voice/engine/TakePolishParams.h"
#include "voice/engine/LfoDetect.h"
#include "voice/engine/RecordSimplify.h"
#include "voice/engine/TakePolish.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{

constexpr int kPoints = 4000;
constexpr double kTwoPi = 6.283185307179586;

// An 8-beat note: a hold, a glide up, vibrato, a glide down, a hold; three busy lanes.
tq::NoteData makeRecordedNote()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-0.004, 0.004);
    tq::NoteData n;
    n.start = 16.0;
    n.len = 8.0;
    n.curvesChanged = 1;
    for (int i = 0; i < kPoints; ++i)
    {
        const double t = static_cast<double>(i) / (kPoints - 1);
        double p;
        if (t < 0.15)
            p = 0.0;
        else if (t < 0.25)
            p = 2.0 * (t - 0.15) / 0.1;
        else if (t < 0.7)
            p = 2.0 + 0.4 * std::sin(kTwoPi * 44.0 * (t - 0.25));  // 5.5 cycles a beat
        else if (t < 0.8)
            p = 2.0 - 3.0 * (t - 0.7) / 0.1;
        else
            p = -1.0;
        tq::PitchPoint q;
        q.t = t;
        q.p = p + noise(rng);
        n.PP.push_back(q);
        n.PressP.push_back({ t, 0.6 + 0.3 * std::sin(kTwoPi * 1.5 * t) + noise(rng) });
        n.SlideP.push_back({ t, t < 0.5 ? 0.3 : 0.7 + noise(rng) });
        n.PanP.push_back({ t, 0.5 + 0.4 * std::sin(kTwoPi * 3.0 * t) * t });
    }
    return n;
}

const tq::NoteData& recordedNote()
{
    static const tq::NoteData note = makeRecordedNote();
    return note;
}

void BM_LfoDetect(benchmark::State& state)
{
    for (auto _ : state)
    {
        tq::NoteData n = recordedNote();
        benchmark::DoNotOptimize(tq::LFODetect::run(n, tq::LfoDetectOptions {}));
    }
}
BENCHMARK(BM_LfoDetect)->Unit(benchmark::kMillisecond);

void BM_RecordSimplify(benchmark::State& state)
{
    for (auto _ : state)
    {
        tq::NoteData n = recordedNote();
        tq::RecordSimplify(n, false, tq::kSimplifyMusical, 0.25, 1.0, 0.5, false);
        benchmark::DoNotOptimize(n.PP.data());
    }
}
BENCHMARK(BM_RecordSimplify)->Unit(benchmark::kMillisecond);

void BM_TakePolish(benchmark::State& state)
{
    // The polish after a high-sample reduction still sees a few hundred points.
    tq::NoteData reduced = recordedNote();
    tq::RecordSimplify(reduced, true, tq::kSimplifyGeometric, 0.25, 1.0, 0.5, false);
    state.counters["points"] = static_cast<double>(reduced.PP.size());
    for (auto _ : state)
    {
        tq::NoteData n = reduced;
        benchmark::DoNotOptimize(tq::TakePolish(n, 0.25, tq::TakePolishParams {}));
    }
}
BENCHMARK(BM_TakePolish)->Unit(benchmark::kMillisecond);

void BM_TakePolishRaw(benchmark::State& state)
{
    for (auto _ : state)
    {
        tq::NoteData n = recordedNote();
        benchmark::DoNotOptimize(tq::TakePolish(n, 0.25, tq::TakePolishParams {}));
    }
}
BENCHMARK(BM_TakePolishRaw)->Unit(benchmark::kMillisecond);

// The take drain's chain on one note.
void BM_TakeDrainChain(benchmark::State& state)
{
    for (auto _ : state)
    {
        tq::NoteData n = recordedNote();
        const int captured = tq::LFODetect::run(n, tq::LfoDetectOptions {});
        tq::RecordSimplify(n, false, tq::kSimplifyMusical, 0.25, 1.0, 0.5, captured > 0);
        tq::TakePolish(n, 0.25, tq::TakePolishParams {});
        benchmark::DoNotOptimize(n.PP.data());
        state.counters["regions"] = captured;
        state.counters["points"] = static_cast<double>(n.PP.size());
    }
}
BENCHMARK(BM_TakeDrainChain)->Unit(benchmark::kMillisecond);

}  // namespace
