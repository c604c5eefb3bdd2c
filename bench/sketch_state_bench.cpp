// Saving and loading a 20,000-note sketch through the processor's state document (target:
// each under 300 ms). Notes carry a short bend and expression curves, as played sketches do.

#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

tq::NoteList sketch(int count)
{
    tq::NoteList notes;
    notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        tq::NoteData n;
        n.id = i + 1;
        n.nn = 36 + i % 48;
        n.start = i * 0.25;
        n.len = 0.25;
        n.PP = { tq::PitchPoint{ 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 }, tq::PitchPoint{ 0.5, 0.3 * std::sin(i), 0.0, 0.0, 0.0, 0.0 },
                 tq::PitchPoint{ 1.0, 0.0, 0.0, 0.0, 0.0, 0.0 } };
        n.PressP = { tq::CCPoint{ 0.0, 0.2 }, tq::CCPoint{ 1.0, 0.8 } };
        notes.push_back(n);
    }
    return notes;
}

void BM_SaveSketch20k(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    tq::TonquillAudioProcessor p;
    p.mainSequence.setNotes(sketch(20000));
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        p.mainSequence.addNote(60, 0.0, 1.0);  // a fresh edit: the notes hash is computed again
        p.getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_SaveSketch20k)->Unit(benchmark::kMillisecond);

void BM_LoadSketch20k(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::MemoryBlock block;
    {
        tq::TonquillAudioProcessor source;
        source.mainSequence.setNotes(sketch(20000));
        source.getStateInformation(block);
    }
    tq::TonquillAudioProcessor p;
    for (auto _ : state)
    {
        p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        benchmark::DoNotOptimize(p.mainSequence.getNumNotes());
    }
}
BENCHMARK(BM_LoadSketch20k)->Unit(benchmark::kMillisecond);

}  // namespace
