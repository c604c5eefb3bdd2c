// One live quantize preview of 2,000 selected notes in a 20,000-note sketch: the saved notes
// written back, the engine run and the result written back, published once, and the roll's
// note cache refreshed.

#include "BenchGui.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <benchmark/benchmark.h>

namespace
{

struct QuantizeBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    QuantizeBenchEnvironment() : GuiBenchEnvironment("tq-roll-quantize-bench") {}
};

void BM_QuantizePreview2000Of20000(benchmark::State& state)
{
    QuantizeBenchEnvironment env;
    tq::NoteSequence seq;
    auto notes = tq::bench::makeShortCurveNotes();
    // slightly off the grid, so the preview moves them
    for (size_t i = 0; i < notes.size(); ++i)
        notes[i].start += 0.03 * static_cast<double>(i % 5);
    seq.setNotesKeepingIds(notes);

    tq::PianoRollEditor roll(seq);
    roll.refreshNoteCache();
    for (size_t i = 0; i < 2000; ++i)
    {
        const auto& n = roll.noteCache[i * 10];
        roll.selectedNoteIds.insert(n.id);
        roll.quantizeSnapshot.push_back(n);
    }
    tq::QuantizeSettings settings;
    float strength = 0.5f;
    for (auto _ : state)
    {
        settings.startStrength = strength;
        strength = strength > 0.9f ? 0.5f : strength + 0.1f;
        roll.previewQuantize(settings);
    }
    roll.cancelQuantize();
}
BENCHMARK(BM_QuantizePreview2000Of20000)->Unit(benchmark::kMillisecond);

} // namespace
