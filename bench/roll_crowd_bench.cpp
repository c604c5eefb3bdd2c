// The roll's note layer over a crowd of overlapping jagged curves (the worst case of
// scripts/realwin_bench.sh), drawn without the notes' images as a crowded sprite cache draws it.

#include "BenchGui.h"
#include "BenchSketches.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollNoteBands.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

struct CrowdBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    CrowdBenchEnvironment() : GuiBenchEnvironment("tq-roll-crowd-bench") {}
};

// "drawNotes" of the 2,000 jagged notes on a 1400 x 760 roll at its default zoom, scrolled to the
// notes. Args: UI scale in percent and the bands: 0 one for each helper thread, 1 every note on
// the message thread (the whole drawing's cost on one core), else that many. Target: under 33 ms
// with the bands, the real window's budget for a paint of this sketch.
void BM_DrawNotesJaggedCrowd(benchmark::State& state)
{
    CrowdBenchEnvironment env;
    tq::NoteSequence seq;
    seq.setNotesKeepingIds(tq::bench::makeJaggedOverlapNotes());
    tq::PianoRollEditor roll(seq);
    roll.setSize(1400, 760);
    roll.scrollRows = 43.0f;  // rows 84 down to 60, as the real window opens the sketch
    roll.refreshNoteCache();
    roll.noteSprites.enabled = false;
    roll.noteLayer.enabled = false;
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    const auto bandsWere = tq::noteBandSettings;
    tq::noteBandSettings.enabled = state.range(1) != 1;
    tq::noteBandSettings.bands = static_cast<int>(state.range(1));
    juce::Image image(juce::Image::ARGB, static_cast<int>(std::ceil(1400 * scale)), static_cast<int>(std::ceil(760 * scale)), true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        roll.drawNotes(g);
    }
    tq::noteBandSettings = bandsWere;
    state.counters["drawn"] = static_cast<double>(roll.passUnselected.size());
}
BENCHMARK(BM_DrawNotesJaggedCrowd)->ArgsProduct({ { 100, 125 }, { 0, 1, 4, 8, 16, 32 } })->ArgNames({ "scale", "bands" })->Unit(benchmark::kMillisecond);

} // namespace
