#pragma once

// The system's MIDI ports as the MIDI settings reach them: the device lists, opening an
// output for the bridge, opening an input inside the processor (plug-in builds) and the
// standalone holder's device manager (standalone). ALSA ports are shared, so a port held by
// another program is rare on Linux; tests replace this with fakes that fail on purpose.

#include "processor/engine/MidiBridgeOut.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tq
{

class TonquillAudioProcessor;

class MidiPortSystem
{
public:
    virtual ~MidiPortSystem() = default;

    virtual juce::Array<juce::MidiDeviceInfo> inputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> outputDevices() = 0;
    // The opened output, ready for MidiBridgeOut::openSink; none when it does not open.
    virtual std::unique_ptr<MidiBridgeOut::Sink> openOutput (const juce::MidiDeviceInfo& device) = 0;
    // Plug-in builds: opens or closes the input inside the processor; false when it fails.
    virtual bool setProcessorInput (TonquillAudioProcessor& processor, const juce::String& name, bool enable) = 0;

    // Standalone: the holder's device manager. Without one the other three do nothing.
    virtual bool hasDeviceManager() = 0;
    virtual void setManagerInputEnabled (const juce::String& identifier, bool enable) = 0;
    virtual bool isManagerInputEnabled (const juce::String& identifier) = 0;
    virtual void addManagerInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
};

// The framework's device lists and ports, and the standalone holder's device manager
// (StandaloneAudio::find).
std::unique_ptr<MidiPortSystem> makeSystemMidiPorts();

} // namespace tq
