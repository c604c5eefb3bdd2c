// The test MPE synth: one sine voice per MIDI channel. "Bend Range" (1..96 semitones) scales
// the pitch wheel; with "MPE" on each channel's bend moves only its own note, with it off the
// last bend on any channel moves every note. With "Pressure" on, channel pressure raises the
// level up to twice; with "Slide" on, controller 74 adds the second and third harmonics.
// "Patch" 1 is silent, 2 is noise without a pitch.

#include "../PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

namespace
{

// Splits each block at its MIDI events, so that a change of note, bend, pressure or slide takes
// effect at its own sample. handle writes incoming events into the voice of their channel, and
// render adds the sounding voices to the buffer from that state and the parameters. Both run
// inside processBlock, one after the other, and share the voices and the last bend without
// locking. prepareToPlay must supply the sample rate before pitches are right.
class TestMpeSynth : public tq::test::PluginDefaults<juce::AudioProcessor>
{
public:
    TestMpeSynth()
        : PluginDefaults (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (range = new juce::AudioParameterInt (juce::ParameterID { "bendRange", 1 }, "Bend Range", 1, 96, 48));
        addParameter (mpe = new juce::AudioParameterBool (juce::ParameterID { "mpe", 1 }, "MPE", true));
        addParameter (pressure = new juce::AudioParameterBool (juce::ParameterID { "pressure", 1 }, "Pressure", true));
        addParameter (slide = new juce::AudioParameterBool (juce::ParameterID { "slide", 1 }, "Slide", true));
        addParameter (patch = new juce::AudioParameterInt (juce::ParameterID { "patch", 1 }, "Patch", 0, 2, 0));
    }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double sampleRate, int) override
    {
        rate = sampleRate;
        // Drops sounding notes along with their expression and phase, so nothing carries over from
        // an earlier run.
        voices = {};
        sharedBend = 0.0;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // renderAroundEvents clears the buffer first, which render relies on because it only adds.
        tq::test::renderAroundEvents (
            buffer, midi, [&] (int from, int to) { render (buffer, from, to); }, [this] (const juce::MidiMessage& m) { handle (m); });
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::XmlElement state ("TestMpeSynth");
        state.setAttribute ("bendRange", range->get());
        state.setAttribute ("mpe", mpe->get());
        state.setAttribute ("pressure", pressure->get());
        state.setAttribute ("slide", slide->get());
        state.setAttribute ("patch", patch->get());
        copyXmlToBinary (state, destData);
    }

    void setStateInformation (const void* data, int size) override
    {
        // A missing attribute falls back to the current value, so a partial state changes only
        // what it names.
        if (const auto state = getXmlFromBinary (data, size))
        {
            *range = state->getIntAttribute ("bendRange", range->get());
            *mpe = state->getBoolAttribute ("mpe", mpe->get());
            *pressure = state->getBoolAttribute ("pressure", pressure->get());
            *slide = state->getBoolAttribute ("slide", slide->get());
            *patch = state->getIntAttribute ("patch", patch->get());
        }
    }

private:
    struct Voice
    {
        // A note of -1 marks a silent voice, which render skips.
        int note = -1;
        float velocity = 0.0f, pressure = 0.0f, slide = 0.0f;
        double bend = 0.0;  // -1..1
        double phase = 0.0;
    };

    void handle (const juce::MidiMessage& message)
    {
        // Channels 1 to 16 map to indices 0 to 15. JUCE gives channel 0 for messages that have
        // none; the limit turns this into a valid index instead of -1.
        auto& v = voices[static_cast<size_t> (juce::jlimit (1, 16, message.getChannel()) - 1)];
        if (message.isNoteOn())
        {
            v.note = message.getNoteNumber();
            v.velocity = message.getFloatVelocity();
        }
        else if (message.isNoteOff())
        {
            // Only the note is cleared. Bend, pressure, slide and phase stay with the channel and
            // apply to its next note, so expression sent ahead of a note-on counts.
            v.note = -1;
        }
        else if (message.isAllNotesOff())
        {
            v = {};  // the channel's note and its expression
        }
        else if (message.isPitchWheel())
        {
            // The wheel runs from 0 to 16383 with its centre at 8192, so there is one step less
            // above than below. The two divisors make both ends exact: 16383 gives 8191 / 8191 = 1
            // and 0 gives -1.
            const double bend = (message.getPitchWheelValue() - 8192) / (message.getPitchWheelValue() >= 8192 ? 8191.0 : 8192.0);
            v.bend = bend;
            // Both copies are kept whatever "MPE" says, so render can follow a switch of the
            // parameter at once.
            sharedBend = bend;
        }
        else if (message.isChannelPressure())
        {
            v.pressure = static_cast<float> (message.getChannelPressureValue()) / 127.0f;
        }
        else if (message.isControllerOfType (74))
        {
            v.slide = static_cast<float> (message.getControllerValue()) / 127.0f;
        }
    }

    void render (juce::AudioBuffer<float>& buffer, int from, int to)
    {
        const int kind = patch->get();
        // The buffer is already cleared, so returning leaves silence. The phases stand still
        // meanwhile.
        if (kind == 1)
            return;
        for (auto& v : voices)
        {
            if (v.note < 0)
                continue;
            const double bend = mpe->get() ? v.bend : sharedBend;
            // Note 60 with a bend of 0.5 and a range of 48 sounds at 60 + 24 = 84.
            const double pitch = v.note + bend * range->get();
            // Phase advance per sample in radians. Pitch 69 is 440 Hz, about 0.0627 at a rate of
            // 44100; each 12 semitones double it.
            const double step = juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0) / rate;
            // Full velocity with pressure at 0.5 gives 0.3 x 1.5 = 0.45.
            const float gain = 0.3f * v.velocity * (pressure->get() ? 1.0f + v.pressure : 1.0f);
            const float harmonics = slide->get() ? v.slide : 0.0f;
            // Does nothing when from equals to, as with several events on the same sample.
            for (int i = from; i < to; ++i)
            {
                float s;
                if (kind == 2)
                    s = random.nextFloat() * 2.0f - 1.0f;
                else
                    s = static_cast<float> (std::sin (v.phase) + harmonics * (0.6 * std::sin (2.0 * v.phase) + 0.4 * std::sin (3.0 * v.phase)));
                // Wrapping at a full turn causes no jump: the second and third harmonics use whole
                // multiples of the phase and also end a turn there.
                v.phase = std::fmod (v.phase + step, juce::MathConstants<double>::twoPi);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.addSample (ch, i, s * gain);
            }
        }
    }

    juce::AudioParameterInt* range = nullptr;
    juce::AudioParameterBool* mpe = nullptr;
    juce::AudioParameterBool* pressure = nullptr;
    juce::AudioParameterBool* slide = nullptr;
    juce::AudioParameterInt* patch = nullptr;
    double rate = 44100.0;
    double sharedBend = 0.0;
    std::array<Voice, 16> voices {};
    // The fixed seed gives each new instance the same noise sequence.
    juce::Random random { 7 };
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestMpeSynth();
}
