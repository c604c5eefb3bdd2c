/*
 * A test sets the public switches, lets its host call processBlock, and afterwards reads what the
 * block recorded. The atomic members may be touched while a block is running; writeOutput, events
 * and state are plain members, so a test may touch them only when no block is running. Destruction
 * is reported through a shared flag that outlives the instance, so a test copies that pointer
 * before handing the instance over.
 */
#pragma once

// An in-process stand-in for a hosted plug-in instance: stereo output buses, output channel c
// filled with (c + 1) / 100, the MIDI of its last block recorded, optional blocking and
// faulting inside its block processing, and plain parameters.

#include "plugins/PluginDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <sys/mman.h>
#include <vector>

namespace tq::test
{

class FakeParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    FakeParameter (juce::String parameterName, float initial) : name (std::move (parameterName)), value (initial) {}
    float getValue() const override { return value.load(); }
    void setValue (float v) override { value.store (v); }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
    juce::String getParameterID() const override { return name; }

private:
    juce::String name;
    std::atomic<float> value;
};

struct FakeEvent
{
    int position = 0;
    juce::uint8 bytes[3] {};
};

class FakeInstance : public PluginDefaults<juce::AudioPluginInstance>
{
public:
    explicit FakeInstance (int outputBuses = 1, int numParameters = 4)
        : PluginDefaults (makeBuses (outputBuses)),
          destroyed (std::make_shared<std::atomic<bool>> (false))
    {
        // Two parameters would be named "Param 1" and "Param 2". They start at 0.5 while
        // getDefaultValue reports 0, so a reset to default is visible as a change.
        for (int i = 0; i < numParameters; ++i)
            addHostedParameter (std::make_unique<FakeParameter> ("Param " + juce::String (i + 1), 0.5f));
        // Sets the number of events a block can record; processBlock stops at the capacity, so
        // recording never allocates on the processing thread.
        events.reserve (256);
    }

    ~FakeInstance() override { destroyed->store (true); }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = "Fake";
        d.pluginFormatName = "Fake";
        d.fileOrIdentifier = "/fake/Fake.vst3";
    }

    // The format name here is "VST3", while fillInPluginDescription on a live instance reports
    // "Fake"; the two descriptions do not compare equal.
    static juce::PluginDescription describe (const juce::String& path = "/fake/Fake.vst3")
    {
        juce::PluginDescription d;
        d.name = "Fake";
        d.descriptiveName = "Fake";
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = path;
        d.isInstrument = true;
        return d;
    }

    const juce::String getName() const override { return "Fake"; }
    void getStateInformation (juce::MemoryBlock& data) override
    {
        data.reset();
        if (! state.isEmpty())
            data.append (state.getData(), state.getSize());
    }
    void setStateInformation (const void* data, int size) override { state = juce::MemoryBlock (data, (size_t) size); }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Raised before the hold loop, so a test that sets holdInside and then sees inside turn
        // true knows the block is parked there.
        inside = true;
        while (holdInside.load())
            juce::Thread::sleep (1);
        // Writing to a page without access rights raises SIGSEGV on the calling thread. If a
        // handler leaves the block from here, inside stays true and calls is not raised.
        if (faultInside.load())
            *static_cast<volatile int*> (noAccessPage()) = 1;

        events.clear();
        for (const auto m : midi)
        {
            FakeEvent e;
            e.position = m.samplePosition;
            // Longer messages keep their first three bytes; a two-byte message leaves the third at
            // 0.
            for (int i = 0; i < juce::jmin (3, m.numBytes); ++i)
                e.bytes[i] = m.data[i];
            if (events.size() < events.capacity())
                events.push_back (e);
        }
        // Channel 0 is filled with 0.01 and channel 5 with 0.06, so a sample tells which channel
        // it came from. With writeOutput off, the buffer leaves as it came in.
        if (writeOutput)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), (float) (ch + 1) / 100.0f, buffer.getNumSamples());
        lastChannels = buffer.getNumChannels();
        // Raised after the events and output are written, so a test that sees the count go up
        // finds that block's results complete.
        ++calls;
        inside = false;
    }

    static void* noAccessPage()
    {
        // Mapped once, on first use, and kept for the life of the process.
        static void* const page = mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return page;
    }

    std::shared_ptr<std::atomic<bool>> destroyed;
    std::atomic<int> calls { 0 };
    std::atomic<bool> inside { false };
    std::atomic<bool> holdInside { false };
    std::atomic<bool> faultInside { false };
    std::atomic<int> lastChannels { 0 };
    bool writeOutput = true;
    std::vector<FakeEvent> events;
    juce::MemoryBlock state;

private:
    static BusesProperties makeBuses (int outputBuses)
    {
        BusesProperties buses;
        // The first argument, false, makes an output bus; three buses give six output channels and
        // no inputs.
        for (int i = 0; i < outputBuses; ++i)
            buses.addBus (false, "Out " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);
        return buses;
    }
};

} // namespace tq::test
