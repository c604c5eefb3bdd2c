// One full paint of the voice panel: INPUT with the spectrum over a live tone, and ROUTES with
// eleven route rows, at 480 x 850 (scale 1) and at scale 2. Target: under 8 ms each, so 30
// repaints a second leave room for the rest of the message thread.

#include "BenchGui.h"
#include "../tests/voice/panel/VoicePanelRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace tq;

using BenchPanelHost = testpanel::RigHost;

void BM_VoicePanelPaint (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_voice_panel_bench");
    BenchPanelHost host;
    host.standalone = false;
    host.scale = static_cast<float> (state.range (1));
    const bool routes = state.range (0) != 0;
    if (routes)
        host.state.routeSlots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

    host.recorder.startCapture (48000.0, false);
    std::vector<float> block (512);
    for (int done = 0; done < 48000; done += 512)
    {
        for (int i = 0; i < 512; ++i)
            block[static_cast<size_t> (i)] = 0.4f * static_cast<float> (std::sin (2.0 * 3.14159265358979 * 220.0 * (done + i) / 48000.0));
        const float* ch[] = { block.data() };
        host.recorder.pushInput (ch, 1, 512);
    }
    for (int r = 0; r < kNumVoiceRoutes; ++r)
    {
        host.tracker.routeInput[static_cast<size_t> (r)].store (0.1f * static_cast<float> (r % 10));
        host.tracker.routeOutput[static_cast<size_t> (r)].store (0.05f * static_cast<float> (r));
    }
    host.tracker.outputPitchOut.store (57.1f);

    VoiceSettingsComponent panel (host);
    panel.setSize (panel.sc (480.0f), panel.sc (850.0f));
    panel.display.showSpectrum = true;
    panel.display.meterLevel = panel.display.meterPeak = 0.3f;
    panel.setVoiceTab (routes ? VoiceSettingsComponent::tabRoutes : VoiceSettingsComponent::tabInput);
    panel.setSize (panel.sc (480.0f), panel.sc (850.0f));

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}

BENCHMARK (BM_VoicePanelPaint)
    ->ArgNames ({ "routes", "scale" })
    ->Args ({ 0, 1 })
    ->Args ({ 0, 2 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Unit (benchmark::kMillisecond);

} // namespace
