// The roll's note layer over a crowd of overlapping jagged curves (the worst case of
// scripts/realwin_bench.sh), drawn without the notes' images as a crowded sprite cache draws it.

#include "BenchGui.h"
#include "BenchSketches.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/notes/RollNoteBands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{

struct CrowdBenchEnvironment : tq::bench::GuiBenchEnvironment
{
    CrowdBenchEnvironment() : GuiBenchEnvironment("tq-roll-crowd-bench") {}
};

// The 2,000 jagged notes on a 1400 x 760 roll at its default zoom, scrolled to the notes and drawn
// without their images, and a target at the UI scale of the row's first argument (percent).
struct CrowdRoll
{
    explicit CrowdRoll(const benchmark::State& state)
        : scale(static_cast<float>(state.range(0)) / 100.0f),
          image(juce::Image::ARGB, static_cast<int>(std::ceil(1400 * scale)), static_cast<int>(std::ceil(760 * scale)), true)
    {
        seq.setNotesKeepingIds(tq::bench::makeJaggedOverlapNotes());
        roll.setSize(1400, 760);
        roll.scrollRows = 43.0f;  // rows 84 down to 60, as the real window opens the sketch
        roll.refreshNoteCache();
        roll.noteSprites.enabled = false;
    }

    void paint()
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        roll.drawNotes(g);
    }

    CrowdBenchEnvironment env;
    tq::NoteSequence seq;
    tq::PianoRollEditor roll { seq };
    float scale;
    juce::Image image;
};

// "drawNotes" of the 2,000 jagged notes on a 1400 x 760 roll at its default zoom, scrolled to the
// notes. Args: UI scale in percent and the bands: 0 one for each helper thread, 1 every note on
// the message thread (the whole drawing's cost on one core), else that many. Target: under 33 ms
// with the bands, the real window's budget for a paint of this sketch.
void BM_DrawNotesJaggedCrowd(benchmark::State& state)
{
    CrowdRoll crowd(state);
    crowd.roll.noteLayer.enabled = false;
    const auto bandsWere = tq::noteBandSettings;
    tq::noteBandSettings.enabled = state.range(1) != 1;
    tq::noteBandSettings.bands = static_cast<int>(state.range(1));
    for (auto _ : state)
        crowd.paint();
    tq::noteBandSettings = bandsWere;
    state.counters["drawn"] = static_cast<double>(crowd.roll.passUnselected.size());
}
BENCHMARK(BM_DrawNotesJaggedCrowd)->ArgsProduct({ { 100, 125 }, { 0, 1, 4, 8, 16, 32 } })->ArgNames({ "scale", "bands" })->Unit(benchmark::kMillisecond);

// The same layer built in pieces, as the real window builds it after a zoom: each iteration moves
// the view a pixel (a new layer) and paints until the layer is finished. Counters: the paints a
// layer takes and the longest of them (the real window's budget for a paint is 33 ms). Args: UI
// scale in percent.
void BM_DrawNotesJaggedCrowdInPieces(benchmark::State& state)
{
    CrowdRoll crowd(state);
    auto& roll = crowd.roll;
    roll.noteLayer.pieces.enabled = false;
    crowd.paint();  // the typefaces and gradients made, once
    roll.noteLayer.pieces.enabled = true;
    roll.noteLayer.pieces.slowMs = -1.0;  // every layer in pieces, whatever the machine's speed
    const float start = roll.viewStartBeat;
    double worst = 0.0;
    int paints = 0, layers = 0;
    for (auto _ : state)
    {
        roll.viewStartBeat = start + static_cast<float>(layers % 2) / roll.getPixelsPerBeat();
        do
        {
            const auto t0 = juce::Time::getHighResolutionTicks();
            crowd.paint();
            worst = std::max(worst, tq::RollNoteLayerPieces::millisecondsSince(t0));
            ++paints;
        } while (roll.noteLayer.pieces.key != 0);
        ++layers;
    }
    state.counters["paints"] = static_cast<double>(paints) / std::max(1, layers);
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_DrawNotesJaggedCrowdInPieces)->Arg(100)->Arg(125)->ArgName("scale")->Unit(benchmark::kMillisecond);

} // namespace
