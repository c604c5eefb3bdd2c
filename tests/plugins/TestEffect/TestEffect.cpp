// The test effect: every sample becomes input x "gain" + "offset" (+ 0.5 per note-on received
// in the block), note-ons and note-offs leave transposed by "transpose" semitones, and the
// parameters travel in the state. Its editor is a plain fixed-size panel (320 x 200).

#include "../PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

// Applies a linear change to the audio and a pitch shift to the notes, both from parameters read
// during processBlock. The MIDI is handled first, because the number of note-ons in the block is
// part of the offset added to its samples. The state methods store the same three parameters, and
// the nested editor only keeps a timer running.
class TestEffect : public tq::test::PluginDefaults<juce::AudioProcessor>
{
public:
    TestEffect()
        : PluginDefaults (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 4.0f, 2.0f));
        addParameter (offset = new juce::AudioParameterFloat (juce::ParameterID { "offset", 1 }, "Offset", -1.0f, 1.0f, 0.25f));
        addParameter (transpose = new juce::AudioParameterInt (juce::ParameterID { "transpose", 1 }, "Transpose", -24, 24, 12));
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool producesMidi() const override { return true; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        // Input and output must match, so mono to stereo is refused, and so is a pair of disabled
        // buses, which match but are neither mono nor stereo.
        const auto in = layouts.getMainInputChannelSet();
        const auto out = layouts.getMainOutputChannelSet();
        return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
    }


    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // getMessage returns a copy, so changing it does not alter the incoming buffer. The
        // results are collected here and swapped in after the loop; other messages are copied
        // unchanged at their own sample.
        juce::MidiBuffer out;
        int noteOns = 0;
        for (const auto m : midi)
        {
            auto message = m.getMessage();
            if (message.isNoteOn())
                ++noteOns;
            // The limit keeps the result a valid MIDI note: with +12, note 60 becomes 72 but 120
            // becomes 127 instead of 132.
            if (message.isNoteOnOrOff())
                message.setNoteNumber (juce::jlimit (0, 127, message.getNoteNumber() + transpose->get()));
            out.addEvent (message, m.samplePosition);
        }
        midi.swapWith (out);

        const float g = gain->get();
        // Two note-ons with "offset" at 0.25 give 0.25 + 0.5 x 2 = 1.25, applied to the whole
        // block wherever the notes fall in it. The next block starts again from zero note-ons.
        const float o = offset->get() + 0.5f * static_cast<float> (noteOns);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            // With the defaults and no note-on, an input of 0.1 becomes 0.1 x 2 + 0.25 = 0.45.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                data[i] = data[i] * g + o;
        }
    }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        juce::XmlElement xml ("TestEffect");
        xml.setAttribute ("gain", gain->get());
        xml.setAttribute ("offset", offset->get());
        xml.setAttribute ("transpose", transpose->get());
        copyXmlToBinary (xml, data);
    }

    void setStateInformation (const void* data, int size) override
    {
        // Unreadable data or a different tag changes nothing. The fallbacks repeat the defaults
        // given in the constructor, so the two places must be kept in step.
        if (const auto xml = getXmlFromBinary (data, size); xml != nullptr && xml->hasTagName ("TestEffect"))
        {
            *gain = static_cast<float> (xml->getDoubleAttribute ("gain", 2.0));
            *offset = static_cast<float> (xml->getDoubleAttribute ("offset", 0.25));
            *transpose = xml->getIntAttribute ("transpose", 12);
        }
    }

private:
    // Ticks while it is open, as real editors do: the plug-in's message queue, which the host's
    // run loop watches for it, has work often.
    class Editor : public juce::AudioProcessorEditor, private juce::Timer
    {
    public:
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
        {
            setSize (320, 200);
            // The interval is in milliseconds. The callback is empty because the tick itself is
            // the work wanted.
            startTimer (5);
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff304020)); }

    private:
        void timerCallback() override {}
    };

    // Owned by the processor once addParameter has taken them.
    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterFloat* offset = nullptr;
    juce::AudioParameterInt* transpose = nullptr;
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestEffect();
}
