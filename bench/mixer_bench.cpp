// A full paint of the mixer panel at UI scale 2 with four effects loaded and the meter moving
// (target under 3 ms; the meter repaints every 33 ms while the panel shows).

#include "BenchGui.h"
#include "../tests/support/StandInEffect.h"
#include "app/AppSettings.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/mapping/ParamMappingStrip.h"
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
        // The gains run 0.5, 1.0, 1.5 and 2.0, and the third slot is bypassed, so the strips
        // differ in what they have to show.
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
        // The level climbs by 0.05 a frame until it passes 1.0, then drops to 0, so the feed
        // reports a different peak on every frame.
        peak = peak > 1.0f ? 0.0f : peak + 0.05f;
        panel.tick();
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_MixerFullPaintScale2)->Unit (benchmark::kMillisecond);

// One learn tick of the mapping strip (its 33 ms timer) scanning a hosted synth and four effects
// of 2,000 parameters each after the baseline ticks, nothing moving (target under 1 ms).
class ManyParameters : public test::StandInEffect
{
public:
    explicit ManyParameters (const juce::String& n) : StandInEffect (n)
    {
        // With the synth and four effects built this way, the strip has 5 * 2000 = 10,000
        // parameters to look through.
        for (int i = 0; i < 2000; ++i)
            addHostedParameter (std::make_unique<Knob> ("Knob " + juce::String (i)));
    }

private:
    struct Knob : juce::AudioPluginInstance::HostedParameter
    {
        explicit Knob (juce::String n) : name (std::move (n)) {}
        float getValue() const override { return value; }
        void setValue (float v) override { value = v; }
        float getDefaultValue() const override { return 0.5f; }
        juce::String getName (int length) const override { return name.substring (0, length); }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        // The name serves as the identifier because its number makes it unique within one plug-in.
        juce::String getParameterID() const override { return name; }
        juce::String name;
        float value = 0.5f;
    };
};

void BM_MappingLearnTick (benchmark::State& state)
{
    bench::GuiBenchEnvironment env ("tq_mixer_bench");
    AppSettings::getInstance().pluginContext = false;
    auto processor = std::make_unique<TonquillAudioProcessor>();
    juce::PluginDescription description;
    description.name = "Many Knobs";
    if (! processor->synthHost.adoptPluginInstance (std::make_unique<ManyParameters> ("Many Knobs"), description))
    {
        state.SkipWithError ("the synth was not adopted");
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        auto& slot = processor->fxChain.slots[static_cast<size_t> (i)];
        slot.name = "Effect " + juce::String (i + 1);
        slot.instance = std::make_unique<ManyParameters> (slot.name);
    }
    ParamMappingStrip strip;
    // The strip holds a plain pointer, so the processor is declared earlier and destroyed after
    // it.
    strip.processor = processor.get();
    // Switches learning on and runs eight ticks outside the timing, so that the measured ticks
    // come after the baseline has been taken. The synchronous notification makes the button's
    // handler run before the first of them.
    const auto startLearn = [&strip]
    {
        strip.learnButton.setToggleState (true, juce::sendNotificationSync);
        for (int i = 0; i < 8; ++i)
            strip.timerCallback();
    };
    startLearn();
    for (auto _ : state)
    {
        // Restarts learning one tick before the timeout count, with the clock stopped; otherwise a
        // long run would reach the timeout and go on to time a strip that is no longer learning.
        if (strip.learnTicks >= ParamMappingStrip::kLearnTimeoutTicks - 1)
        {
            state.PauseTiming();
            strip.learnButton.setToggleState (false, juce::sendNotificationSync);
            startLearn();
            state.ResumeTiming();
        }
        strip.timerCallback();
        benchmark::DoNotOptimize (strip.learnTicks);
    }
    if (! strip.isLearnActive())
        state.SkipWithError ("a parameter was bound while nothing moved");
    strip.learnButton.setToggleState (false, juce::sendNotificationSync);
}
BENCHMARK (BM_MappingLearnTick)->Unit (benchmark::kMicrosecond);

} // namespace
