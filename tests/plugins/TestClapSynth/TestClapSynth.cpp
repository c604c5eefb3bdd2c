// The test instrument: every output sample is the side-chain input plus "level" x 0.1 for
// each held note; controller 7 sets "level" as a user gesture; the block's incoming MIDI goes
// out unchanged, with a song position while the host plays, as CLAP notes with expressions
// when the host is Bitwig Studio. The state records the wrapper that runs it.

#include "processor/plugins/ClapCapabilities.h"
#include "processor/plugins/ClapOutboundEvents.h"
#include "processor/plugins/PluginWrapper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace
{

// Sums the side-chain with a constant made from the count of held notes, and leaves the block's
// MIDI in place as the outgoing MIDI. processBlock works in a fixed order: it reads the MIDI to
// update the count and "level", adds a song position if the transport runs, then changes the
// audio. The CLAP hooks choose the note dialect and pass the outgoing MIDI to the outbound object.
// prepareToPlay and releaseResources reach that object only through an atomic flag, which the next
// addOutboundEventsToQueue consumes.
class TestClapSynth : public juce::AudioProcessor, public tq::ClapCapabilities
{
public:
    TestClapSynth()
        : AudioProcessor (BusesProperties()
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                              .withInput ("Voice Sidechain", juce::AudioChannelSet::stereo(), false))
    {
        addParameter (level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        addParameter (state = new juce::AudioParameterFloat (
                          juce::ParameterID { "state_select", 2 }, "State", juce::NormalisableRange<float> (0.0f, 1.0f, 0.125f), 0.0f,
                          juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction ([] (float v, int)
                                                            {
                                                                // The parameter moves in steps of 0.125, so v x 8 is
                                                                // a whole number from 0 to 8: 0.375 shows as "3",
                                                                // 1.0 as "8" and 0 as "Off".
                                                                const int n = juce::roundToInt (v * 8.0f);
                                                                return n <= 0 ? juce::String ("Off") : juce::String (juce::jmin (8, n));
                                                            })
                              .withValueFromStringFunction ([] (const juce::String& text)
                                                            {
                                                                const auto t = text.trim();
                                                                if (t.equalsIgnoreCase ("off"))
                                                                    return 0.0f;
                                                                // getIntValue gives 0 for text without a leading
                                                                // number, so such text means the same as "Off". "12"
                                                                // is limited to 8 and becomes 1.0; "3" becomes
                                                                // 0.375, the value that is shown as "3".
                                                                return static_cast<float> (juce::jlimit (0, 8, t.getIntValue())) / 8.0f;
                                                            })));
        // Stored once here; the hooks below only load it.
        noteOutput.store (tq::isBitwigHost());
    }

    const juce::String getName() const override { return "Tonquill Test CLAP Synth"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
            return false;
        // A disabled input bus passes, so the layout is valid without the side-chain; an enabled
        // one may be mono or stereo.
        for (const auto& in : layouts.inputBuses)
            if (! in.isDisabled() && in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
                return false;
        return true;
    }

    void prepareToPlay (double, int) override { resetRequested.store (true); }
    void releaseResources() override { resetRequested.store (true); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto m : midi)
        {
            // JUCE reports a note-on with velocity 0 as a note-off, so it lowers the count. A
            // note-off that arrives at zero falls through and cannot make the count negative.
            const auto message = m.getMessage();
            if (message.isNoteOn())
                ++held;
            else if (message.isNoteOff() && held > 0)
                --held;
            else if (message.isControllerOfType (7))
            {
                // The begin and end calls must enclose the change, so that the host sees one
                // complete gesture. Controller value 127 sets "level" to 1.0, 64 sets it to about
                // 0.504.
                level->beginChangeGesture();
                level->setValueNotifyingHost (static_cast<float> (message.getControllerValue()) / 127.0f);
                level->endChangeGesture();
            }
        }

        // Added only after the loop, because an insertion would change the buffer while it is
        // being iterated. A MIDI song position counts sixteenth notes, four to a quarter note: a
        // position of 2.5 quarter notes gives 10. An unknown position counts as 0.
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition(); position.hasValue() && position->getIsPlaying())
                midi.addEvent (juce::MidiMessage::songPositionPointer (juce::roundToInt (position->getPpqPosition().orFallback (0.0) * 4.0)), 0);

        // With "level" at 0.5 and three notes held this is 0.5 x 0.1 x 3 = 0.15. The count already
        // includes the whole block's MIDI, so a note that starts mid-block is heard from the
        // block's first sample.
        const float add = level->get() * 0.1f * static_cast<float> (held);
        const int inputs = getTotalNumInputChannels();
        for (int ch = 0; ch < getTotalNumOutputChannels(); ++ch)
        {
            // Channels below the input count hold side-chain audio, which must survive. Those
            // above have no defined content and are cleared before the constant is added: both
            // with the side-chain off, only the second with a mono one.
            if (ch >= inputs)
                buffer.clear (ch, 0, buffer.getNumSamples());
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                data[i] += add;
        }
    }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        juce::XmlElement xml ("TestClapSynth");
        xml.setAttribute ("level", level->get());
        xml.setAttribute ("state", state->get());
        // This and "bitwig" are only written; setStateInformation restores just the two
        // parameters.
        xml.setAttribute ("wrapper", tq::wrapperKindOf (*this) == tq::WrapperKind::clap ? "clap" : "other");
        xml.setAttribute ("bitwig", tq::isBitwigHost());
        copyXmlToBinary (xml, data);
    }

    void setStateInformation (const void* data, int size) override
    {
        // Data that is not in copyXmlToBinary's format gives null, and XML with another tag is
        // refused; both leave the parameters as they are. A missing attribute sets the parameter's
        // default.
        if (const auto xml = getXmlFromBinary (data, size); xml != nullptr && xml->hasTagName ("TestClapSynth"))
        {
            *level = static_cast<float> (xml->getDoubleAttribute ("level", 0.5));
            *state = static_cast<float> (xml->getDoubleAttribute ("state", 0.0));
        }
    }

    // CLAP hooks
    bool offersClapNoteDialect (bool isInput) const override { return ! isInput && tq::isBitwigHost(); }
    bool prefersClapNoteDialect (bool isInput) const override { return ! isInput && tq::isBitwigHost() && noteOutput.load(); }
    bool supportsOutboundEvents() const override { return outbound.isNoteMode() || noteOutput.load(); }

    void addOutboundEventsToQueue (const clap_output_events* queue, const juce::MidiBuffer& midi, int sampleOffset) override
    {
        // exchange reads and clears the flag in one step, so each request is passed on once, and
        // one raised on another thread at that moment stays set for the next call.
        outbound.addToQueue (queue, midi, sampleOffset, { noteOutput.load(), resetRequested.exchange (false), isSuspended() },
                             tq::ClapOutputRanges {});
    }

private:
    // addParameter hands ownership to the processor, so these pointers are for access only and
    // must not be deleted.
    juce::AudioParameterFloat* level = nullptr;
    juce::AudioParameterFloat* state = nullptr;
    // Not atomic, since only processBlock uses it.
    int held = 0;
    std::atomic<bool> noteOutput { false };
    std::atomic<bool> resetRequested { false };
    tq::ClapOutboundEvents outbound;
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestClapSynth();
}
