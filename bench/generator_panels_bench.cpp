// The Arpeggiate, Strum Generator and Detuned Unison panels painted whole (children included)
// at UI scale 2, at the sizes their openers give (target under 8 ms each).

#include "BenchGui.h"

#include "app/AppSettings.h"
#include "tools/dialogs/ArpDialog.h"
#include "tools/dialogs/StrumDialog.h"
#include "tools/dialogs/UnisonDialog.h"

#include <benchmark/benchmark.h>

namespace
{

// Measures repeated software paints of three tool panels into an offscreen image. Each benchmark
// creates this environment first, so that the scale is set before its dialog is built and the
// environment outlives the dialog. It then sizes the dialog, gives it some non-trivial content and
// passes it to paintWhole, which takes the image size from the panel, so setSize has to come
// first.
struct PanelBenchEnvironment
{
    explicit PanelBenchEnvironment(const char* prefix) : gui(prefix) { tq::AppSettings::getInstance().setUiScalePercent(200); }
    tq::bench::GuiBenchEnvironment gui;
};

void paintWhole(benchmark::State& state, juce::Component& panel)
{
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        // One untimed paint keeps first-use costs, such as loading glyphs, out of the figures.
        juce::Graphics warmUp(image);
        panel.paintEntireComponent(warmUp, false);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        panel.paintEntireComponent(g, false);
    }
    state.counters["height"] = panel.getHeight();
}

void BM_ArpPanelPaintScale2(benchmark::State& state)
{
    PanelBenchEnvironment env("tq-bench-arp-panel");
    tq::ArpDialog dialog;
    dialog.setSize(920, 840);
    dialog.gateKnob.setValue(60, juce::dontSendNotification);
    dialog.swingKnob.setValue(33, juce::dontSendNotification);
    paintWhole(state, dialog);
}
BENCHMARK(BM_ArpPanelPaintScale2)->Unit(benchmark::kMillisecond);

void BM_StrumPanelPaintScale2(benchmark::State& state)
{
    PanelBenchEnvironment env("tq-bench-strum-panel");
    tq::StrumDialog dialog;
    dialog.setSize(960, 860);
    dialog.curveCanvas.setPoints(tq::StrumDialog::presetCurve(1));
    paintWhole(state, dialog);
}
BENCHMARK(BM_StrumPanelPaintScale2)->Unit(benchmark::kMillisecond);

void BM_UnisonPanelPaintScale2(benchmark::State& state)
{
    PanelBenchEnvironment env("tq-bench-unison-panel");
    tq::UnisonDialog dialog;
    dialog.setSize(840, 704);
    // The synchronous notification runs the slider's listeners before this call returns, so their
    // changes are in place for the first paint.
    dialog.voicesSlider.setValue(9, juce::sendNotificationSync);
    paintWhole(state, dialog);
}
BENCHMARK(BM_UnisonPanelPaintScale2)->Unit(benchmark::kMillisecond);

} // namespace
