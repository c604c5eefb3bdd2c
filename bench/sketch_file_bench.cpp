// Writing a sketch file from the editor: a 20,000-note sketch with dense curves, state taken
// inside a revision and put in place through the safe writer (target: under 300 ms).

#include "BenchGui.h"
#include "BenchSketches.h"
#include "editor/TonquillAudioProcessorEditor.h"
#include "processor/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void BM_WriteSketchFile20kCurvedNotes(benchmark::State& state)
{
    tq::bench::GuiBenchEnvironment env { "tq-sketch-file-bench" };
    auto processor = std::make_unique<tq::TonquillAudioProcessor>();
    processor->mainSequence.setNotes(tq::bench::makeNotes(20000));
    std::unique_ptr<tq::TonquillAudioProcessorEditor> editor(
        dynamic_cast<tq::TonquillAudioProcessorEditor*>(processor->createEditor()));
    editor->stopTicking();
    const auto target = env.folder.getFile().getChildFile("Bench.tq");

    for (auto _ : state)
        if (!editor->writeSketchFile(target, true, "save"))
            state.SkipWithError("write failed");
    state.counters["bytes"] = static_cast<double>(target.getSize());
    editor.reset();
}
BENCHMARK(BM_WriteSketchFile20kCurvedNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
