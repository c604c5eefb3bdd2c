// Writing and reading a sketch file from the editor: a 20,000-note sketch with dense curves,
// state taken inside a revision and put in place through the safe writer (target: under
// 300 ms each way). The "Tree" cases write and read the document as one whole element tree,
// as the state writer and reader did before they wrote and read note lists straight as text;
// they stay for comparison.

#include "BenchGui.h"
#include "BenchSketches.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "platform/SafeFileWrite.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// The state as one element tree converted by the framework's writer.
juce::MemoryBlock treeState(tq::TonquillAudioProcessor& processor)
{
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary(*processor.buildSketchDocument(), bytes);
    return bytes;
}

// The editor's save with the state taken as a tree.
bool writeSketchFileFromTree(tq::TonquillAudioProcessor& processor, const juce::File& target)
{
    processor.beginRevision("save");
    const auto state = treeState(processor);
    const bool ok = state.getSize() > 0 && tq::platform::writeBytesViaTempFile(state.getData(), state.getSize(), target);
    processor.endRevision(ok);
    return ok;
}

// The state of a processor holding the sketch.
juce::MemoryBlock stateOfTheSketch()
{
    tq::TonquillAudioProcessor processor;
    processor.mainSequence.setNotes(tq::bench::makeNotes(20000));
    juce::MemoryBlock bytes;
    processor.getStateInformation(bytes);
    return bytes;
}

struct EditorSketch
{
    EditorSketch()
    {
        processor->mainSequence.setNotes(tq::bench::makeNotes(20000));
        editor.reset(dynamic_cast<tq::TonquillAudioProcessorEditor*>(processor->createEditor()));
        editor->stopTicking();
    }
    ~EditorSketch() { editor.reset(); }

    tq::bench::GuiBenchEnvironment env { "tq-sketch-file-bench" };
    std::unique_ptr<tq::TonquillAudioProcessor> processor = std::make_unique<tq::TonquillAudioProcessor>();
    std::unique_ptr<tq::TonquillAudioProcessorEditor> editor;
    juce::File target = env.folder.getFile().getChildFile("Bench.tq");
};

void BM_WriteSketchFile20kCurvedNotes(benchmark::State& state)
{
    EditorSketch sketch;
    for (auto _ : state)
        if (!sketch.editor->writeSketchFile(sketch.target, true, "save"))
            state.SkipWithError("write failed");
    state.counters["bytes"] = static_cast<double>(sketch.target.getSize());
}
BENCHMARK(BM_WriteSketchFile20kCurvedNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WriteSketchFile20kCurvedNotesTree(benchmark::State& state)
{
    EditorSketch sketch;
    for (auto _ : state)
        if (!writeSketchFileFromTree(*sketch.processor, sketch.target))
            state.SkipWithError("write failed");
    state.counters["bytes"] = static_cast<double>(sketch.target.getSize());
}
BENCHMARK(BM_WriteSketchFile20kCurvedNotesTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

void BM_SketchState20kCurvedNotesTree(benchmark::State& state)
{
    tq::TonquillAudioProcessor processor;
    processor.mainSequence.setNotes(tq::bench::makeNotes(20000));
    for (auto _ : state)
    {
        const auto bytes = treeState(processor);
        benchmark::DoNotOptimize(bytes.getData());
    }
}
BENCHMARK(BM_SketchState20kCurvedNotesTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SafeWriteOfTheSketchBytes(benchmark::State& state)
{
    const auto bytes = stateOfTheSketch();
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto target = folder.getFile().getChildFile("Bench.tq");
    for (auto _ : state)
        if (!tq::platform::writeBytesViaTempFile(bytes.getData(), bytes.getSize(), target))
            state.SkipWithError("write failed");
    folder.getFile().deleteRecursively();
}
BENCHMARK(BM_SafeWriteOfTheSketchBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Opening the file written above into a processor with an editor: read, parse, apply.
void BM_OpenSketchFile20kCurvedNotes(benchmark::State& state)
{
    EditorSketch sketch;
    if (!sketch.editor->writeSketchFile(sketch.target, true, "save"))
        state.SkipWithError("write failed");
    for (auto _ : state)
        if (sketch.processor->openSketchFile(sketch.target).failed())
            state.SkipWithError("open failed");
    state.counters["notes"] = static_cast<double>(sketch.processor->mainSequence.getNumNotes());
}
BENCHMARK(BM_OpenSketchFile20kCurvedNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the whole document read by the framework's parser and applied as a tree.
void BM_OpenSketchFile20kCurvedNotesTree(benchmark::State& state)
{
    EditorSketch sketch;
    if (!sketch.editor->writeSketchFile(sketch.target, true, "save"))
        state.SkipWithError("write failed");
    for (auto _ : state)
    {
        juce::MemoryBlock bytes;
        const auto root = sketch.target.loadFileAsData(bytes) ? tq::readSketchContainerXml(bytes.getData(), bytes.getSize())
                                                              : nullptr;
        if (root == nullptr)
        {
            state.SkipWithError("open failed");
            break;
        }
        sketch.processor->applySketchDocument(*root, true);
    }
    state.counters["notes"] = static_cast<double>(sketch.processor->mainSequence.getNumNotes());
}
BENCHMARK(BM_OpenSketchFile20kCurvedNotesTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Parsing the file's document alone: the framework's tree, and the tree with the note lists
// read straight from the text.
void BM_ParseSketch20kCurvedNotesTree(benchmark::State& state)
{
    const auto bytes = stateOfTheSketch();
    for (auto _ : state)
    {
        const auto root = tq::readSketchContainerXml(bytes.getData(), bytes.getSize());
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_ParseSketch20kCurvedNotesTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseSketch20kCurvedNotes(benchmark::State& state)
{
    const auto bytes = stateOfTheSketch();
    std::size_t pieces = 0;
    tq::NoteListSplitting splitting;
    splitting.piecesRead = &pieces;
    for (auto _ : state)
    {
        tq::NoteListStandIns notes;
        const auto root = tq::readSketchContainerXml(bytes.getData(), bytes.getSize(), nullptr, notes, splitting);
        benchmark::DoNotOptimize(root.get());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_ParseSketch20kCurvedNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
