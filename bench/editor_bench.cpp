// Cost of one editor timer tick on a processor holding a 20,000-note sketch while its own
// transport plays: the plain tick, and a tick on which the chord readout is recomputed; and
// the What's New dialog's opening.

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "online/WhatsNewDialog.h"
#include "online/WhatsNewStore.h"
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

// Opening the What's New dialog: both contents built and laid out from a full store (15
// versions of 400 bullets, 25 news cards).

namespace
{

void BM_WhatsNewDialogOpen(benchmark::State& state)
{
    tq::bench::GuiBenchEnvironment env { "tq-whatsnew-bench" };
    tq::WhatsNewStore store;
    std::vector<tq::ReleaseNoteVersion> versions;
    for (int v = 0; v < 15; ++v)
    {
        tq::ReleaseNoteVersion version { "0.9." + juce::String(v) + ".0", "May " + juce::String(v + 1), {} };
        for (int s = 0; s < 4; ++s)
        {
            tq::ReleaseNoteSection section { "Section " + juce::String(s), {} };
            for (int b = 0; b < 100; ++b)
                section.bullets.add("Label " + juce::String(b) + ": a change of the release that takes a line or two to read in full.");
            version.sections.push_back(std::move(section));
        }
        versions.push_back(std::move(version));
    }
    std::vector<tq::NewsItem> items(25);
    for (int i = 0; i < 25; ++i)
    {
        items[static_cast<size_t>(i)].id = "n" + juce::String(i);
        items[static_cast<size_t>(i)].title = "News item " + juce::String(i);
        items[static_cast<size_t>(i)].body = "A body of a few sentences about something worth knowing, wrapped over more than one line.";
        items[static_cast<size_t>(i)].ctaLabel = "Read more";
        items[static_cast<size_t>(i)].ctaUrl = "https://example.org/n";
    }
    store.setLists(std::move(versions), std::move(items));
    auto services = tq::WhatsNewDialog::defaultServices();
    services.store = &store;
    for (auto _ : state)
    {
        tq::WhatsNewDialog dialog(false, "0.9.10.0", services);
        dialog.setSize(1600, 1000);
        benchmark::DoNotOptimize(dialog.getNotesContent().getHeight());
    }
}
BENCHMARK(BM_WhatsNewDialogOpen)->Unit(benchmark::kMillisecond);

} // namespace
