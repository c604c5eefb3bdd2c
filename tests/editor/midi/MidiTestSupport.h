/*
 * Replaces the system's MIDI ports with in-memory ones, so a test decides which devices are
 * listed, which refuse to open and whether a device manager exists. A test fills the public lists
 * and sets first, then lets the code under test call the port methods, and afterwards reads the
 * recorded calls and messages. Device identifiers are the name with a fixed prefix, which lets
 * failures be set by name while the manager calls use identifiers. The free function at the end
 * loads a real VST3 synth into the processor, and yields an empty name when the bundle is not
 * configured or cannot be adopted.
 */
#pragma once

// Fake MIDI ports for the MIDI settings tests (ports that fail to open on purpose, a device
// manager or none) and a hosted test synth put straight into the processor.

#include "editor/seams/MidiPorts.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace tq::test
{

class FakeMidiPorts : public MidiPortSystem
{
public:
    struct SentLog
    {
        // Shared by the map of opened outputs and the sink, so a test can still read the messages
        // after the code under test has destroyed the sink.
        std::vector<juce::MidiMessage> messages;
        int closed = 0;
    };

    juce::StringArray inputs, outputs;
    std::set<juce::String> failingOutputs, failingInputs;  // by name: listed, but never open
    bool managed = false;                                  // a standalone device manager exists
    std::set<juce::String> managerEnabled;                 // identifiers
    std::vector<juce::String> callbacksAdded;              // identifiers
    std::vector<std::pair<juce::String, bool>> processorInputCalls;
    std::map<juce::String, std::shared_ptr<SentLog>> opened;  // output name -> its log

    static juce::String idOf (const juce::String& name) { return "id:" + name; }

    juce::Array<juce::MidiDeviceInfo> inputDevices() override { return devicesOf (inputs); }
    juce::Array<juce::MidiDeviceInfo> outputDevices() override { return devicesOf (outputs); }

    std::unique_ptr<MidiBridgeOut::Sink> openOutput (const juce::MidiDeviceInfo& device) override
    {
        if (failingOutputs.count (device.name) > 0)
            return nullptr;
        auto log = std::make_shared<SentLog>();
        // Opening the same name again puts a new log in the map; an earlier sink keeps writing to
        // its own.
        opened[device.name] = log;
        return std::make_unique<Sink> (log);
    }

    bool setProcessorInput (TonquillAudioProcessor& processor, const juce::String& name, bool enable) override
    {
        processorInputCalls.emplace_back (name, enable);
        auto names = processor.getMidiInputDeviceNames();
        if (! enable)
        {
            // Disabling succeeds for any name, even one that is unlisted or set to fail, because
            // nothing has to be opened.
            names.removeString (name);
            processor.setMidiInputDeviceNames (names);
            return true;
        }
        // A refused input returns before the processor's name list is written, so a failed enable
        // leaves the stored names as they were.
        if (failingInputs.count (name) > 0 || ! inputs.contains (name))
            return false;
        names.addIfNotAlreadyThere (name);
        processor.setMidiInputDeviceNames (names);
        return true;
    }

    bool hasDeviceManager() override { return managed; }
    void setManagerInputEnabled (const juce::String& identifier, bool enable) override
    {
        if (! enable)
            managerEnabled.erase (identifier);
        else if (failingInputs.count (identifier.fromFirstOccurrenceOf ("id:", false, false)) == 0)
            managerEnabled.insert (identifier);
    }
    bool isManagerInputEnabled (const juce::String& identifier) override { return managerEnabled.count (identifier) > 0; }
    void addManagerInputCallback (const juce::String& identifier, juce::MidiInputCallback*) override
    {
        callbacksAdded.push_back (identifier);
    }

private:
    class Sink : public MidiBridgeOut::Sink
    {
    public:
        explicit Sink (std::shared_ptr<SentLog> l) : log (std::move (l)) {}
        ~Sink() override { ++log->closed; }
        void send (const juce::MidiMessage& m) override { log->messages.push_back (m); }

    private:
        std::shared_ptr<SentLog> log;
    };

    static juce::Array<juce::MidiDeviceInfo> devicesOf (const juce::StringArray& names)
    {
        juce::Array<juce::MidiDeviceInfo> out;
        for (const auto& n : names)
            out.add ({ n, idOf (n) });
        return out;
    }
};

// Creates the test synth and makes it the processor's hosted instrument; its name, or empty.
inline juce::String adoptTestSynth (TonquillAudioProcessor& processor)
{
#ifdef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
    juce::OwnedArray<juce::PluginDescription> types;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (types, TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE);
    if (types.isEmpty())
        return {};
    juce::String error;
    auto instance = processor.synthHost.getFormatManager().createPluginInstance (*types[0], 48000.0, 512, error);
    if (instance == nullptr || ! processor.synthHost.adoptPluginInstance (std::move (instance), *types[0]))
        return {};
    return types[0]->name;
#else
    juce::ignoreUnused (processor);
    return {};
#endif
}

} // namespace tq::test
