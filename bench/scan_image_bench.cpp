// Costs of the scan layer pictures: a full-layer image of 8192 x 348 with line width and noise
// suppression (target 60 ms), a 2560 x 1440 viewport image of a dense analysis (40 ms), and the
// roll's paint beneath the notes with 8 visible layers at 1920 x 1080, UI scale 2, while a render
// worker runs (8 ms; 2 ms with one layer).

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/RollPaintUnderNotes.h"
#include "pianoroll/scan/RollSpectrogram.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using namespace tq;

// Every column holds a smooth spectrum with 24 harmonic-like peaks drifting over time.
std::shared_ptr<SpectralAnalysisSnapshot> denseAnalysis (int frames, double columnBeats)
{
    auto s = std::make_shared<SpectralAnalysisSnapshot>();
    s->frames = frames;
    s->rows = kSpectralRows;
    s->levels.resize (static_cast<size_t> (frames) * kSpectralRows);
    s->frameLevel.assign (static_cast<size_t> (frames), 1.0f);
    s->columnBeats = columnBeats;
    s->startBeat = 0.0;
    s->endBeat = frames * columnBeats;
    s->generation = 1;
    s->peakIndex.push_back (0);
    for (int f = 0; f < frames; ++f)
    {
        for (int r = 0; r < kSpectralRows; ++r)
            s->levels[static_cast<size_t> (f) * kSpectralRows + static_cast<size_t> (r)] =
                static_cast<float> (0.5 + 0.5 * std::sin (r * 0.37 + f * 0.05) * std::cos (r * 0.11 - f * 0.02));
        for (int p = 0; p < kSpectralMaxPeaks; ++p)
        {
            const float pitch = 24.0f + 3.4f * static_cast<float> (p) + 0.4f * std::sin (static_cast<float> (f) * 0.07f + p);
            s->peaks.push_back ({ pitch, 0.4f + 0.6f * static_cast<float> ((p * 7) % 10) / 10.0f, 0.3f + 0.07f * static_cast<float> (p % 10) });
        }
        s->peakIndex.push_back (static_cast<int> (s->peaks.size()));
    }
    return s;
}

SpectralColourSettings benchLook()
{
    SpectralColourSettings s;
    s.lineWidth = 1.5f;
    s.noiseSuppression = 0.3f;
    s.ridgeSmoothing = 2;
    return s;
}

void BM_FullLayerImage8192WithLineWidthAndNoiseSuppression (benchmark::State& state)
{
    const auto analysis = denseAnalysis (8192, 0.125);
    const auto look = benchLook();
    std::vector<float> scratch;
    for (auto _ : state)
    {
        auto image = renderColourImage (*analysis, look, scratch);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_FullLayerImage8192WithLineWidthAndNoiseSuppression)->Unit (benchmark::kMillisecond);

void BM_ViewportImage2560x1440Dense (benchmark::State& state)
{
    const auto analysis = denseAnalysis (8192, 0.125);
    const auto look = benchLook();
    // 512 columns of 24 peaks across the view, the whole pitch range.
    const ViewportRequest view { 100.0, 164.0, 108.0, 21.0, 2560, 1440, 1.5f };
    std::vector<float> scratch;
    for (auto _ : state)
    {
        auto image = renderViewportImage (*analysis, nullptr, look, view, scratch);
        benchmark::DoNotOptimize (image);
    }
}
BENCHMARK (BM_ViewportImage2560x1440Dense)->Unit (benchmark::kMillisecond);

struct ScanImageBenchEnvironment : bench::GuiBenchEnvironment
{
    ScanImageBenchEnvironment() : GuiBenchEnvironment ("tq-scan-image-bench") {}
};

// The roll's paint up to the notes (background, grid, scroll apron and the scan layers) with
// `layerCount` visible layers at 1920 x 1080, UI scale 2, while a render worker runs. Stacked:
// the layers and what lies beneath them as one image; else each layer blended onto the roll.
void drawUnderNotes (benchmark::State& state, int layerCount, bool stacked)
{
    ScanImageBenchEnvironment env;
    auto& settings = AppSettings::getInstance();
    const int savedScale = settings.uiScale;
    settings.uiScale = 200;
    {
        NoteSequence seq;
        PianoRollEditor roll (seq);
        roll.setSize (1920, 1080);
        roll.updateHeaderLayout();
        roll.zoomX = 0.5f;
        juce::TemporaryFile temp;
        ScanLayerList layers (temp.getFile());
        const auto analysis = denseAnalysis (8192, 0.0625);
        std::vector<std::shared_ptr<SpectralAnalyzer>> analyzers;
        for (int i = 0; i < layerCount; ++i)
        {
            auto a = std::make_shared<SpectralAnalyzer>();
            a->setPalette (i % 5);
            a->getRenderWorker().submitColourJob (analysis, a->takeColourRequest());
            a->getRenderWorker().waitIdle (600000);
            layers.layers.emplace_back (i + 1, a, "", false);
            layers.layers.back().opacity = 0.8f;
            analyzers.push_back (a);
        }
        layers.activeLayerId = 1;
        roll.scanLayers = &layers;
        roll.spectrogram->viewImages.stack.enabled = stacked;

        // A worker busy with full-layer renders the whole time.
        SpectralAnalyzer busy;
        std::atomic<bool> stop { false };
        std::thread feeder ([&]
        {
            while (! stop.load())
            {
                busy.getRenderWorker().submitColourJob (analysis, busy.takeColourRequest());
                busy.getRenderWorker().waitIdle (600000);
            }
        });

        juce::Image image (juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
        {
            // The first paint draws the layers' images.
            juce::Graphics g (image);
            paintRollUnderNotes (roll, g);
        }
        for (auto _ : state)
        {
            juce::Graphics g (image);
            benchmark::DoNotOptimize (paintRollUnderNotes (roll, g));
        }
        const auto& images = roll.spectrogram->viewImages;
        state.counters["rendered"] = images.rendered;
        state.counters["blitted"] = images.blitted;
        state.counters["stackDrawn"] = images.stack.drawn;
        state.counters["stackReused"] = images.stack.reused;
        stop.store (true);
        feeder.join();
        layers.clear();
    }
    settings.uiScale = savedScale;
}

void BM_DrawSpectrogramLayerEightLayers1920x1080 (benchmark::State& state) { drawUnderNotes (state, 8, true); }
BENCHMARK (BM_DrawSpectrogramLayerEightLayers1920x1080)->Unit (benchmark::kMillisecond);

void BM_DrawSpectrogramLayerOneLayer1920x1080 (benchmark::State& state) { drawUnderNotes (state, 1, true); }
BENCHMARK (BM_DrawSpectrogramLayerOneLayer1920x1080)->Unit (benchmark::kMillisecond);

// The same without the stack image, and the roll beneath with no layer at all.
void BM_DrawSpectrogramLayerEightLayersUnstacked1920x1080 (benchmark::State& state) { drawUnderNotes (state, 8, false); }
BENCHMARK (BM_DrawSpectrogramLayerEightLayersUnstacked1920x1080)->Unit (benchmark::kMillisecond);

void BM_DrawSpectrogramLayerOneLayerUnstacked1920x1080 (benchmark::State& state) { drawUnderNotes (state, 1, false); }
BENCHMARK (BM_DrawSpectrogramLayerOneLayerUnstacked1920x1080)->Unit (benchmark::kMillisecond);

void BM_DrawUnderNotesNoLayer1920x1080 (benchmark::State& state) { drawUnderNotes (state, 0, true); }
BENCHMARK (BM_DrawUnderNotesNoLayer1920x1080)->Unit (benchmark::kMillisecond);

} // namespace
