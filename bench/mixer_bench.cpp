// A full paint of the mixer panel at UI scale 2 with four effects loaded and the meter moving
// (target under 3 ms; the meter repaints every 33 ms while the panel shows).

#include "BenchGui.h"
#include "../tests/support/StandInEffect.h"
#include "app/AppSettings.h"
#include "editor/fx/FxMixerPanel.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace tq;

void BM_MixerFullPaintScale2 (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_mixer_bench");
    auto& settings = AppSettings::getInstance();
    auto processor = std::make_unique<TonquillAudioProcessor>();
    settings.pluginContext = false;
    settings.uiScale = 200;
    for (int i = 0; i < 4; ++i)
    {
        auto& slot = processor->fxChain.slots[static_cast<size_t> (i)];
        slot.name = "Effect number " + juce::String (i + 1);
        slot.instance = std::make_unique<test::StandInEffect> (slot.name);
        slot.gain = 0.5f + static_cast<float> (i) * 0.5f;
        slot.bypass = i == 2;
    }
    processor->midiGenerator.name = "Arpeggiator";

    FxMixerPanel panel (*processor);
    panel.setSize (scaledMixerWidth (2.0f), panel.getPreferredHeight());
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    float peak = 0.0f;
    panel.peakFeed = [&peak] { return std::make_pair (peak, peak * 0.7f); };

    for (auto _ : state)
    {
        peak = peak > 1.0f ? 0.0f : peak + 0.05f;
        panel.tick();
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_MixerFullPaintScale2)->Unit (benchmark::kMillisecond);

} // namespace
