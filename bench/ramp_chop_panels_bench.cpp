// The Ramp Generator and Chop Generator panels painted whole (children included) at UI scale 2,
// the Chop panel in rhythm mode with 100 user rhythms in its list (target for each: under 8 ms).

#include "BenchGui.h"

#include "app/AppSettings.h"
#include "tools/dialogs/ChopDialog.h"
#include "tools/dialogs/RampDialog.h"
#include "tools/generators/ChopRhythmFile.h"

#include <benchmark/benchmark.h>

namespace
{

// Member order matters: documents takes its path from gui.folder, so gui has to be built first,
// and the override ends before gui is destroyed. The scale is set in the constructor body, after
// both exist.
struct PanelBenchEnvironment
{
    explicit PanelBenchEnvironment(const char* prefix) : gui(prefix)
    {
        tq::AppSettings::getInstance().setUiScalePercent(200);
    }
    tq::bench::GuiBenchEnvironment gui;
    tq::platform::ScopedFolderOverride documents { tq::platform::UserFolder::documents, gui.folder.getFile() };
};

// The panel needs its final size and state before this call, because the image takes its
// dimensions. One untimed paint comes first, so work done only on a first paint stays out of the
// figure.
void paintWhole(benchmark::State& state, juce::Component& panel)
{
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics warmUp(image);
        panel.paintEntireComponent(warmUp, false);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        panel.paintEntireComponent(g, false);
    }
}

void BM_RampPanelPaintScale2(benchmark::State& state)
{
    PanelBenchEnvironment env("tq-bench-ramp-panel");
    tq::RampDialog dialog;
    dialog.setSize(896, 900);
    dialog.ramp.randomDepth = true;
    dialog.selectShape(2);
    // The size has not changed since setSize, so another setSize would not lay the panel out
    // again; the explicit call does, after randomDepth was written directly to the field.
    dialog.resized();
    paintWhole(state, dialog);
}
BENCHMARK(BM_RampPanelPaintScale2)->Unit(benchmark::kMillisecond);

void BM_ChopPanelPaintScale2With100Rhythms(benchmark::State& state)
{
    PanelBenchEnvironment env("tq-bench-chop-panel");
    const auto folder = tq::getChopRhythmsFolder();
    for (int i = 0; i < 100; ++i)
    {
        std::vector<tq::ChopHit> hits;
        // Rhythms differ in length, from 8 to 16 hits: i = 0 ends with { 3.5, 3.8 }, i = 8 with {
        // 7.5, 7.8 }.
        for (int k = 0; k < 8 + i % 9; ++k)
            hits.push_back({ k * 0.5, k * 0.5 + 0.3 });
        tq::writeChopRhythmFile(folder.getChildFile("User " + juce::String(i).paddedLeft('0', 3) + ".mid"), hits);
    }
    tq::ChopDialog dialog;
    dialog.setSize(1040, 1468);
    dialog.setMode(1);
    dialog.selectRhythm(9);
    // Read from the dialog, not from the loop count, so the report shows how many rhythms it
    // really listed.
    state.counters["rhythms"] = static_cast<double>(dialog.rhythmList.size());
    paintWhole(state, dialog);
}
BENCHMARK(BM_ChopPanelPaintScale2With100Rhythms)->Unit(benchmark::kMillisecond);

// Leaves the dialog in the mode it opens with, at the same size as the rhythm benchmark, so the
// two figures can be compared.
void BM_ChopPanelPaintScale2SliceMode(benchmark::State& state)
{
    PanelBenchEnvironment env("tq-bench-chop-slices");
    tq::ChopDialog dialog;
    dialog.setSize(1040, 1468);
    paintWhole(state, dialog);
}
BENCHMARK(BM_ChopPanelPaintScale2SliceMode)->Unit(benchmark::kMillisecond);

} // namespace
