// The hosted instrument slot's own share of a block: the hand-over with the audio thread, the
// MIDI copy with a queued configuration, and for a plug-in with more outputs than the buffer,
// the fold onto the stereo pair. The instance itself does next to nothing.

#include "hosting/SynthHost.h"

#include "../tests/plugins/PluginDefaults.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

namespace
{

class QuietInstance : public tq::test::PluginDefaults<juce::AudioPluginInstance>
{
public:
    explicit QuietInstance (int outputBuses) : PluginDefaults (makeBuses (outputBuses)) {}

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Quiet"; }
    const juce::String getName() const override { return "Quiet"; }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.getWritePointer (ch)[0] = 0.001f;
    }

private:
    static BusesProperties makeBuses (int outputBuses)
    {
        BusesProperties buses;
        for (int i = 0; i < outputBuses; ++i)
            buses.addBus (false, "Out", juce::AudioChannelSet::stereo(), true);
        return buses;
    }
};

void hostedBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    constexpr int blockSize = 256;
    tq::SynthHost host;
    host.prepareToPlay (48000.0, blockSize);
    juce::PluginDescription description;
    description.name = "Quiet";
    host.adoptPluginInstance (std::make_unique<QuietInstance> ((int) state.range (0)), description);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 48000 * 2 / blockSize + 1; ++i)
        host.processBlock (buffer, midi);

    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 15, 40 + i, 0.8f), i * 16);
    for (auto _ : state)
    {
        host.sendMpeConfiguration (15);
        host.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

} // namespace

BENCHMARK (hostedBlock)->Arg (1)->Arg (3)->ArgName ("outputBuses");
