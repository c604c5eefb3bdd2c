// Costs of the scan layer pictures: a full-layer image of 8192 x 348 with line width and noise
// suppression (target 60 ms), a 2560 x 1440 viewport image of a dense analysis (40 ms), and the
// roll's spectrogram phase with 8 visible layers at 1920 x 1080, UI scale 2, while a render
// worker runs (4 ms).

#include "BenchGui.h"
#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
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

void BM_DrawSpectrogramLayerEightLayers1920x1080 (benchmark::State& state)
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
        for (int i = 0; i < 8; ++i)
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
        for (auto _ : state)
        {
            juce::Graphics g (image);
            roll.spectrogram->drawSpectrogramLayer (g);
        }
        state.counters["rendered"] = roll.spectrogram->viewImages.rendered;
        state.counters["blitted"] = roll.spectrogram->viewImages.blitted;
        stop.store (true);
        feeder.join();
        layers.clear();
    }
    settings.uiScale = savedScale;
}
BENCHMARK (BM_DrawSpectrogramLayerEightLayers1920x1080)->Unit (benchmark::kMillisecond);

} // namespace
