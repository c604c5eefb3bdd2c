// The Equation panel: one keystroke in a 40-line equation (text change, recompile and relayout;
// target under 4 ms), and the panel painted with a preview of 4,096 notes (target under 8 ms),
// beside the panel without notes and with 64.

#include "BenchGui.h"

#include "app/AppSettings.h"
#include "tools/dialogs/EquationDialog.h"

#include <benchmark/benchmark.h>

namespace
{

juce::String fortyLines()
{
    juce::String text;
    for (int i = 1; i < 40; ++i)
        text << "u" << i << " = " << (i == 1 ? juce::String ("x") : "u" + juce::String (i - 1)) << " * 0.99 + a * sin(b * x) / " << i
             << "\n";
    return text + "y = u39 + c * cos(d * x)";
}

void BM_EquationKeystroke40Lines(benchmark::State& state)
{
    tq::bench::GuiBenchEnvironment env("tq-bench-equation-key");
    tq::AppSettings::getInstance().setUiScalePercent(200);
    tq::EquationDialog dialog{tq::EquationGen::Settings{}};
    dialog.setSize(920, 1400);
    int changes = 0;
    dialog.onSettingsChanged = [&changes](const tq::EquationGen::Settings&) { ++changes; };
    auto& editor = dialog.getEquationEditor();
    const auto base = fortyLines();
    editor.setText(base, false);
    dialog.textEditorTextChanged(editor);
    bool longer = false;
    for (auto _ : state)
    {
        // Alternately types and deletes one character at the end, as the editor reports it.
        longer = !longer;
        editor.setText(longer ? base + "1" : base, false);
        dialog.textEditorTextChanged(editor);
    }
    state.counters["sliders"] = dialog.isSliderShown(0) + dialog.isSliderShown(1) + dialog.isSliderShown(2) + dialog.isSliderShown(3);
}
BENCHMARK(BM_EquationKeystroke40Lines)->Unit(benchmark::kMillisecond);

void paintPreview(benchmark::State& state, int count)
{
    tq::bench::GuiBenchEnvironment env("tq-bench-equation-plot");
    tq::AppSettings::getInstance().setUiScalePercent(200);
    tq::EquationDialog dialog{tq::EquationGen::Settings{}};
    dialog.setSize(920, 1200);
    // Half plain notes, half gliding notes of eight points.
    for (int i = 0; i < count; ++i)
    {
        tq::NoteData n;
        n.nn = 48 + (i * 7) % 24;
        n.start = i * 0.25;
        n.len = 0.25;
        if (i % 2 == 1)
            for (int k = 0; k < 8; ++k)
            {
                tq::PitchPoint p;
                p.t = k / 7.0;
                p.p = std::sin(i * 0.1 + k) * 2.0;
                n.PP.push_back(p);
            }
        dialog.previewNotes.push_back(std::move(n));
    }
    juce::Image image(juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        dialog.paint(g);
    }
}

void BM_EquationPaintPreview4096Notes(benchmark::State& state)
{
    paintPreview(state, 4096);
}
BENCHMARK(BM_EquationPaintPreview4096Notes)->Unit(benchmark::kMillisecond);

// The same panel without preview notes: what the rest of the paint costs.
void BM_EquationPaintNoPreview(benchmark::State& state)
{
    paintPreview(state, 0);
}
BENCHMARK(BM_EquationPaintNoPreview)->Unit(benchmark::kMillisecond);

// 64 notes, each wider than the line: every note stroked.
void BM_EquationPaintPreview64Notes(benchmark::State& state)
{
    paintPreview(state, 64);
}
BENCHMARK(BM_EquationPaintPreview64Notes)->Unit(benchmark::kMillisecond);

} // namespace
