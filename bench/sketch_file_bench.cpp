// Writing a sketch file from the editor: a 20,000-note sketch with dense curves, state taken
// inside a revision and put in place through the safe writer (target: under 300 ms).

#include "BenchGui.h"
#include "BenchSketches.h"
#include "editor/TonquillAudioProcessorEditor.h"
#include "platform/SafeFileWrite.h"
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

// The two halves of it: taking the state, and putting its bytes in place (with fsync).
void BM_SketchState20kCurvedNotes(benchmark::State& state)
{
    tq::TonquillAudioProcessor processor;
    processor.mainSequence.setNotes(tq::bench::makeNotes(20000));
    for (auto _ : state)
    {
        juce::MemoryBlock bytes;
        processor.getStateInformation(bytes);
        benchmark::DoNotOptimize(bytes.getData());
    }
}
BENCHMARK(BM_SketchState20kCurvedNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SafeWriteOfTheSketchBytes(benchmark::State& state)
{
    tq::TonquillAudioProcessor processor;
    processor.mainSequence.setNotes(tq::bench::makeNotes(20000));
    juce::MemoryBlock bytes;
    processor.getStateInformation(bytes);
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto target = folder.getFile().getChildFile("Bench.tq");
    for (auto _ : state)
        if (!tq::platform::writeBytesViaTempFile(bytes.getData(), bytes.getSize(), target))
            state.SkipWithError("write failed");
    folder.getFile().deleteRecursively();
}
BENCHMARK(BM_SafeWriteOfTheSketchBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
