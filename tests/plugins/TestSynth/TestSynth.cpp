// The test synth: a sine at each held note's pitch, at velocity / 127 x "Level". Setting
// "Gesture" above one half makes the plug-in move "Tone" to 0.75 inside a change gesture on
// the message thread, as an editor would when the user drags a control. Its editor is a small
// fixed-size panel (420 x 260) that resizes itself by "Editor Size": 420 + 400 v by 260 + 200 v.

#include "../PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cmath>

namespace
{

// Renders one sine per held MIDI note, splitting the block at its events so that notes start and
// stop at their own samples. The MIDI handler records velocities in an array indexed by note, and
// render reads that array and advances a matching array of phases. Apart from the audio, the class
// listens to its own "Gesture" parameter and answers on the message thread. The editor polls
// "Editor Size" with a timer, so it needs no listener.
class TestSynth : public tq::test::PluginDefaults<juce::AudioProcessor>, private juce::AudioProcessorParameter::Listener
{
public:
    TestSynth()
        : PluginDefaults (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        addParameter (tone = new juce::AudioParameterFloat (juce::ParameterID { "tone", 1 }, "Tone", 0.0f, 1.0f, 0.25f));
        addParameter (gesture = new juce::AudioParameterFloat (juce::ParameterID { "gesture", 1 }, "Gesture", 0.0f, 1.0f, 0.0f));
        addParameter (editorSize = new juce::AudioParameterFloat (juce::ParameterID { "editorSize", 1 }, "Editor Size", 0.0f, 1.0f, 0.0f));
        gesture->addListener (this);
    }

    // The parameters belong to the base class and are still alive here, since its destructor runs
    // after this one.
    ~TestSynth() override { gesture->removeListener (this); }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double sampleRate, int) override
    {
        rate = sampleRate;
        // Held notes and phases restart together, so the first note after this begins at phase
        // zero.
        held.fill (0.0f);
        phases.fill (0.0);
    }


    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        tq::test::renderAroundEvents (
            buffer, midi, [&] (int from, int to) { render (buffer, from, to); },
            [this] (const juce::MidiMessage& message)
            {
                // Each note has one slot whatever its channel, and a repeated note-on just
                // replaces the velocity. A note-on with velocity 0 counts as a note-off in JUCE.
                if (message.isNoteOn())
                    held[(size_t) message.getNoteNumber()] = message.getFloatVelocity();
                else if (message.isNoteOff())
                    held[(size_t) message.getNoteNumber()] = 0.0f;
            });
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::XmlElement state ("TestSynth");
        // "Gesture" and "Editor Size" are not saved, so restoring a state neither starts the
        // gesture nor resizes the editor.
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
    // A plain panel whose size follows "Editor Size" (checked every 20 ms).
    class Editor : public juce::AudioProcessorEditor, private juce::Timer
    {
    public:
        explicit Editor (TestSynth& s) : juce::AudioProcessorEditor (s), synth (s)
        {
            setResizable (false, false);
            // Gives the editor its size in the constructor, without waiting for the first tick.
            followSize();
            startTimer (20);
        }
        // No tick may reach followSize once destruction has begun.
        ~Editor() override { stopTimer(); }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff203040)); }

    private:
        void timerCallback() override { followSize(); }
        void followSize()
        {
            const float v = synth.editorSize->get();
            // At v = 0.5 the panel is 420 + 200 = 620 wide and 260 + 100 = 360 high.
            const int w = 420 + juce::roundToInt (400.0f * v), h = 260 + juce::roundToInt (200.0f * v);
            if (getWidth() != w || getHeight() != h)
                setSize (w, h);
        }
        TestSynth& synth;
    };

    void render (juce::AudioBuffer<float>& buffer, int from, int to)
    {
        // Read once for each piece between events, so a level change applies from the next piece
        // on.
        const float gain = level->get();
        for (size_t note = 0; note < held.size(); ++note)
        {
            // Zero velocity is the mark for a note that is not held. Its phase stays where it was
            // and continues from there when the note returns.
            if (held[note] <= 0.0f)
                continue;
            const double step = juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, ((double) note - 69.0) / 12.0) / rate;
            for (int i = from; i < to; ++i)
            {
                // A note with velocity 64 and "Level" at 0.5 peaks at 64 / 127 x 0.5, about 0.25.
                // Held notes add up without a limit.
                const float s = (float) std::sin (phases[note]) * held[note] * gain;
                phases[note] += step;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.addSample (ch, i, s);
            }
        }
    }

    void parameterValueChanged (int, float value) override
    {
        // Listeners get the normalised value, which equals the plain one for this 0..1 range.
        // Exactly 0.5 does nothing; each reported change above it queues another gesture.
        if (value <= 0.5f)
            return;
        // The listener runs on whichever thread changed the parameter, so the move is posted to
        // the message thread. The synth may be gone when the message is delivered; the weak
        // reference then gives null and nothing happens.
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
    juce::AudioParameterFloat* editorSize = nullptr;
    double rate = 44100.0;
    // Velocity from 0 to 1 for each of the 128 MIDI notes, with the phase in radians at the same
    // index below.
    std::array<float, 128> held {};
    std::array<double, 128> phases {};

    // Supplies the master reference that juce::WeakReference needs to notice the object's
    // destruction.
    JUCE_DECLARE_WEAK_REFERENCEABLE (TestSynth)
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestSynth();
}
