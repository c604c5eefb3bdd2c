// The framework's MIDI devices and the standalone holder's device manager, behind
// MidiPortSystem; and the pure rules of the MIDI settings.

#include "editor/midi/MidiSettingsState.h"

#include <juce_data_structures/juce_data_structures.h>

#include "app/StandaloneAudio.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// Holds no state: the device manager is looked up again on every call, so no pointer to it
// outlives the call.
class SystemMidiPorts : public MidiPortSystem
{
public:
    juce::Array<juce::MidiDeviceInfo> inputDevices() override { return juce::MidiInput::getAvailableDevices(); }
    juce::Array<juce::MidiDeviceInfo> outputDevices() override { return juce::MidiOutput::getAvailableDevices(); }

    std::unique_ptr<MidiBridgeOut::Sink> openOutput (const juce::MidiDeviceInfo& device) override
    {
        // A port that opens is moved into the sink; one that does not gives null, which the caller
        // has to check.
        if (auto port = juce::MidiOutput::openDevice (device.identifier))
            return MidiBridgeOut::makePortSink (std::move (port));
        return nullptr;
    }

    bool setProcessorInput (TonquillAudioProcessor& processor, const juce::String& name, bool enable) override
    {
        return processor.setMidiInputEnabled (name, enable);
    }

    bool hasDeviceManager() override { return manager() != nullptr; }

    void setManagerInputEnabled (const juce::String& identifier, bool enable) override
    {
        if (auto* m = manager())
            m->setMidiInputDeviceEnabled (identifier, enable);
    }

    bool isManagerInputEnabled (const juce::String& identifier) override
    {
        auto* m = manager();
        return m != nullptr && m->isMidiInputDeviceEnabled (identifier);
    }

    void addManagerInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        if (auto* m = manager())
            m->addMidiInputDeviceCallback (identifier, callback);
    }

private:
    // Null when no finder is installed, when it finds nothing, or when what it finds has no
    // manager. The callers above turn that into false or no action.
    static juce::AudioDeviceManager* manager()
    {
        if (! StandaloneAudio::find)
            return nullptr;
        const auto a = StandaloneAudio::find();
        return a.has_value() ? a->deviceManager : nullptr;
    }
};
} // namespace

std::unique_ptr<MidiPortSystem> makeSystemMidiPorts()
{
    return std::make_unique<SystemMidiPorts>();
}

// ---- rules -----------------------------------------------------------------------------------

std::optional<int> mpeConfigurationAfterChange (int oldMode, bool oldMultiChannel, int newMode, bool newMultiChannel)
{
    // A mode change always yields a request: 15 only when entering mode 0 without multi-channel,
    // otherwise 0, even between two modes other than 0.
    if (oldMode != newMode)
        return newMode == 0 && ! newMultiChannel ? 15 : 0;
    // Within mode 0 the multi-channel flag alone decides, and switching it on turns MPE off. In
    // other modes a change of the flag asks for nothing.
    if (newMode == 0 && oldMultiChannel != newMultiChannel)
        return newMultiChannel ? 0 : 15;
    return std::nullopt;
}

int firstNewInput (const juce::StringArray& oldNames, const juce::StringArray& newNames)
{
    // An empty old list gives nothing to compare with, and every input would look new.
    if (oldNames.isEmpty())
        return -1;
    for (int i = 0; i < newNames.size(); ++i)
        if (! oldNames.contains (newNames[i]))
            return i;
    return -1;
}

int inputScrollOffsetFor (int index, int offset, int rowCount)
{
    // Scrolls as little as possible. From offset 0, row 5 gives 2 (rows 2 to 5 show); from offset
    // 3, row 1 gives 1; a row already visible keeps the offset.
    const int shown = offset + 3 < index ? index - 3 : std::min (index, offset);
    // The last offset still fills four rows: 6 rows allow at most 2, and four or fewer always give
    // 0.
    return juce::jlimit (0, std::max (0, rowCount - 4), shown);
}

bool isAudioStalled (bool hardwareInputOpen, juce::uint32 lastAudioBlockMs, int queuedMessages, juce::uint32 nowMs)
{
    // A stamp of 0 means no block time is known, which is not a stall. The unsigned difference
    // stays right when the millisecond counter wraps, and exactly 250 ms does not count yet.
    return hardwareInputOpen && lastAudioBlockMs != 0 && queuedMessages > 0 && nowMs - lastAudioBlockMs > kAudioStallMs;
}

int msSinceStamp (juce::uint32 stampMs, juce::uint32 nowMs)
{
    return stampMs == 0 ? -1 : static_cast<int> (nowMs - stampMs);
}

} // namespace tq
