// The test synth: a sine at each held note's pitch, at velocity / 127 x "Level". Setting
// "Gesture" above one half makes the plug-in move "Tone" to 0.75 inside a change gesture on
// the message thread, as an editor would when the user drags a control.

#include "../PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cmath>

namespace
{

class TestSynth : public tq::test::PluginDefaults<juce::AudioProcessor>, private juce::AudioProcessorParameter::Listener
{
public:
    TestSynth()
        : PluginDefaults (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        addParameter (tone = new juce::AudioParameterFloat (juce::ParameterID { "tone", 1 }, "Tone", 0.0f, 1.0f, 0.25f));
        addParameter (gesture = new juce::AudioParameterFloat (juce::ParameterID { "gesture", 1 }, "Gesture", 0.0f, 1.0f, 0.0f));
        gesture->addListener (this);
    }

    ~TestSynth() override { gesture->removeListener (this); }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double sampleRate, int) override
    {
        rate = sampleRate;
        held.fill (0.0f);
        phases.fill (0.0);
    }


    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        buffer.clear();
        int position = 0;
        for (const auto m : midi)
        {
            render (buffer, position, m.samplePosition);
            position = juce::jmax (position, m.samplePosition);
            const auto message = m.getMessage();
            if (message.isNoteOn())
                held[(size_t) message.getNoteNumber()] = message.getFloatVelocity();
            else if (message.isNoteOff())
                held[(size_t) message.getNoteNumber()] = 0.0f;
        }
        render (buffer, position, buffer.getNumSamples());
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::XmlElement state ("TestSynth");
        state.setAttribute ("level", (double) level->get());
        state.setAttribute ("tone", (double) tone->get());
        copyXmlToBinary (state, destData);
    }

    void setStateInformation (const void* data, int size) override
    {
        if (const auto state = getXmlFromBinary (data, size))
        {
            *level = (float) state->getDoubleAttribute ("level", level->get());
            *tone = (float) state->getDoubleAttribute ("tone", tone->get());
        }
    }

private:
    void render (juce::AudioBuffer<float>& buffer, int from, int to)
    {
        const float gain = level->get();
        for (size_t note = 0; note < held.size(); ++note)
        {
            if (held[note] <= 0.0f)
                continue;
            const double step = juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, ((double) note - 69.0) / 12.0) / rate;
            for (int i = from; i < to; ++i)
            {
                const float s = (float) std::sin (phases[note]) * held[note] * gain;
                phases[note] += step;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.addSample (ch, i, s);
            }
        }
    }

    void parameterValueChanged (int, float value) override
    {
        if (value <= 0.5f)
            return;
        juce::MessageManager::callAsync ([safe = juce::WeakReference<TestSynth> (this)] {
            if (auto* self = safe.get())
            {
                self->tone->beginChangeGesture();
                self->tone->setValueNotifyingHost (0.75f);
                self->tone->endChangeGesture();
            }
        });
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterFloat* level = nullptr;
    juce::AudioParameterFloat* tone = nullptr;
    juce::AudioParameterFloat* gesture = nullptr;
    double rate = 44100.0;
    std::array<float, 128> held {};
    std::array<double, 128> phases {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (TestSynth)
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestSynth();
}
