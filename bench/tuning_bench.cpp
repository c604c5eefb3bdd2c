// Retuning a large selection through its pitch points, with the automatic bass as root.

#include "model/NoteSequence.h"
#include "tuning/Retuning.h"
#include "tuning/TuningLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// `count` notes of 8 bent pitch points, about eight sounding at once.
std::set<int> fillSequence (tq::NoteSequence& sequence, int count)
{
    std::set<int> ids;
    for (int i = 0; i < count; ++i)
    {
        const int id = sequence.addNote (48 + (i * 7) % 24, i * 0.25, 2.0);
        tq::PitchPointList points;
        for (int k = 0; k < 8; ++k)
        {
            tq::PitchPoint p;
            p.t = k / 7.0;
            p.p = 0.6 * std::sin (k + i);
            points.push_back (p);
        }
        sequence.setNotePitchPoints (id, points);
        ids.insert (id);
    }
    return ids;
}

void applyTuning (benchmark::State& state, bool fixedRoot)
{
    tq::NoteSequence sequence;
    const auto ids = fillSequence (sequence, static_cast<int> (state.range (0)));
    const auto tuning = tq::TuningLibrary::buildPresets()[0];
    for (auto _ : state)
    {
        tq::applyTuningToNotes (sequence, ids, tuning, fixedRoot, 0, 440.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}

void BM_ApplyTuningAutomaticBass (benchmark::State& state)
{
    applyTuning (state, false);
}
BENCHMARK (BM_ApplyTuningAutomaticBass)->Arg (2000)->Unit (benchmark::kMillisecond);

// The same without the bass search, for comparison.
void BM_ApplyTuningFixedRoot (benchmark::State& state)
{
    applyTuning (state, true);
}
BENCHMARK (BM_ApplyTuningFixedRoot)->Arg (2000)->Unit (benchmark::kMillisecond);

}  // namespace
