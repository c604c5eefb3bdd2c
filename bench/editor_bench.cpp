// Cost of one editor timer tick on a processor holding a 20,000-note sketch while its own
// transport plays: the plain tick, and a tick on which the chord readout is recomputed.

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

struct PlayingEditor
{
    tq::bench::GuiBenchEnvironment env { "tq-editor-bench" };
    std::unique_ptr<tq::TonquillAudioProcessor> processor = std::make_unique<tq::TonquillAudioProcessor>();
    std::unique_ptr<tq::TonquillAudioProcessorEditor> editor;

    PlayingEditor()
    {
        processor->mainSequence.setNotes(tq::bench::makeShortCurveNotes());
        editor.reset(dynamic_cast<tq::TonquillAudioProcessorEditor*>(processor->createEditor()));
        editor->stopTicking();
        editor->setBounds(0, 0, 1600, 1000);
        processor->ownTransportPlaying.store(true);
        processor->ownTransportPosition.store(2000.0);
        editor->roll.setPlayheadBeat(2000.0);
        editor->runTick();  // the first tick
        editor->runTick();
    }
    ~PlayingEditor()
    {
        editor.reset();
        processor.reset();
    }
};

// Ticks while the playhead moves; with the chord readout also recomputed on every tick.
void runPlayingTicks(benchmark::State& state, bool chordReadout)
{
    PlayingEditor p;
    double position = 2000.0;
    for (auto _ : state)
    {
        position += 0.05;
        p.processor->ownTransportPosition.store(position);
        p.editor->runTick();
        if (chordReadout)
            benchmark::DoNotOptimize(p.editor->roll.updateChordReadout());
    }
}

void BM_EditorTickPlaying(benchmark::State& state) { runPlayingTicks(state, false); }
BENCHMARK(BM_EditorTickPlaying)->Unit(benchmark::kMicrosecond);

// The tick on which the 15-tick pacer recomputes the chord under the playhead.
void BM_EditorTickWithChordReadout(benchmark::State& state) { runPlayingTicks(state, true); }
BENCHMARK(BM_EditorTickWithChordReadout)->Unit(benchmark::kMicrosecond);

}  // namespace
