// The generator dialogs' kit: the curve canvas painted at the LFO Generator's canvas size at
// UI scale 2 (target under 2 ms), and the LFO Generator's preview at 150 cycles (target under
// 8 ms). The MIDI Trigger Setup dialog painted with 16 cues and 16 routes at UI scale 2 (target
// under 8 ms: it repaints every 66 ms).

#include "BenchGui.h"

#include "app/AppSettings.h"
#include "pianoroll/playback/MidiTriggerDialog.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "tools/dialogs/LFODialog.h"
#include "tools/dialogs/WaveformCanvas.h"

#include <benchmark/benchmark.h>

namespace
{

// The GUI environment with the documents folder (where the dialog's library lives) private too.
struct DialogBenchEnvironment
{
    explicit DialogBenchEnvironment(const char* prefix) : gui(prefix)
    {
        tq::AppSettings::getInstance().setUiScalePercent(200);
    }
    tq::bench::GuiBenchEnvironment gui;
    tq::platform::ScopedFolderOverride documents { tq::platform::UserFolder::documents, gui.folder.getFile() };
};

void BM_CanvasPaintLfoSizeScale2(benchmark::State& state)
{
    DialogBenchEnvironment env("tq-bench-canvas");
    tq::WaveformCanvas canvas;
    canvas.setSize(920, 388);  // the LFO Generator's canvas at UI scale 2
    canvas.gridRows = 4;
    canvas.topLabel = "+2 st";
    canvas.bottomLabel = "-2 st";
    canvas.selectedIndex = 2;  // handles, the hint and the selected point drawn as well
    juce::Image image(juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    {
        juce::Graphics warmUp(image);
        canvas.paint(warmUp);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        canvas.paint(g);
    }
}
BENCHMARK(BM_CanvasPaintLfoSizeScale2)->Unit(benchmark::kMillisecond);

void BM_LfoRefreshPreview150Cycles(benchmark::State& state)
{
    DialogBenchEnvironment env("tq-bench-lfo-preview");
    tq::LFODialog dialog;
    dialog.setSize(tq::getLfoDialogWidth(), tq::getLfoDialogHeight());
    size_t points = 0;
    dialog.onPreview = [&points](tq::CCPointList p) { points = p.size(); };
    dialog.cyclesSlider.setValue(150.0, juce::dontSendNotification);
    dialog.setBaseCurve([](double t) { return 2.0 * t; });
    for (auto _ : state)
        dialog.refreshPreview();
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_LfoRefreshPreview150Cycles)->Unit(benchmark::kMillisecond);

void BM_TriggerDialogPaint16Cues16RoutesScale2(benchmark::State& state)
{
    DialogBenchEnvironment env("tq-bench-trigger-dialog");
    tq::TonquillAudioProcessor processor;
    tq::AppSettings::getInstance().setUiScalePercent(200);  // a processor may switch the settings to its own context
    processor.modMatrixOpen = true;
    for (int i = 0; i < 16; ++i)
    {
        tq::TriggerModRoute r;
        r.source = 1 + i % 6;
        r.target = 1 + i % 5;
        processor.triggerModRoutes.push_back(r);
    }
    tq::MidiTriggerDialog dialog;
    dialog.processor = &processor;
    for (int i = 0; i < 16; ++i)
    {
        tq::TriggerCue cue;
        cue.note = 48 + i;
        cue.anyKey = i % 4 == 0;
        cue.endBeat = i % 2 == 0 ? -1.0 : 8.0 + i;
        cue.loopBack = i % 3 == 0 ? 4.0 : -1.0;
        cue.sync = i % 8;
        cue.name = "Trigger " + juce::String(i + 1);
        dialog.cues.push_back(cue);
    }
    dialog.learnCueIndex = 1;
    dialog.updateSize();
    juce::Image image(juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    {
        juce::Graphics warmUp(image);
        dialog.paint(warmUp);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        dialog.paint(g);
    }
    state.counters["height"] = dialog.getHeight();
}
BENCHMARK(BM_TriggerDialogPaint16Cues16RoutesScale2)->Unit(benchmark::kMillisecond);

}  // namespace

