// Keeps the open "MIDI Settings" window in step with the system's ports and the processor:
// the device lists (a newly plugged-in input scrolled into view and highlighted), the enabled
// inputs, the open output, the output values and the live indicators.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "editor/dialogs/RoutingDialog.h"
#include "editor/midi/MidiSettingsState.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// The names keep the order of devices, duplicates included, so row i of the shown list is device i
// of the list that was read.
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.name);
    return names;
}
} // namespace

// Runs when the window is opened and again on each onPoll from the dialog. With no RoutingDialog
// in the slot it returns before it touches the ports.
void TonquillAudioProcessorEditor::refreshMidiPorts()
{
    auto* d = getRoutingDialog();
    if (d == nullptr)
        return;
    auto& p = *processor;
    if (midiSettings->ports == nullptr)
        midiSettings->ports = makeSystemMidiPorts();
    auto& ports = *midiSettings->ports;
    const bool standalone = ports.hasDeviceManager();
    const auto now = d->clock();

    const auto inputs = ports.inputDevices();
    const auto inputNames = namesOf (inputs);
    // Any difference counts, so a removed or reordered port enters here too; the list scrolls and
    // highlights a row only when firstNewInput returns 0 or more.
    if (inputNames != d->inputPortNames)
    {
        // Copied before the overwrite, since firstNewInput needs both lists.
        const auto old = d->inputPortNames;
        d->inputPortNames = inputNames;
        if (const int i = firstNewInput (old, inputNames); i >= 0)
        {
            d->firstVisibleInput = inputScrollOffsetFor (i, d->firstVisibleInput, inputNames.size());
            d->flashRow = i;
            d->flashStartTime = now;
            d->repaint();
        }
        juce::StringArray table;
        // The queue gets at most kMaxInputNameTable names, while the dialog keeps the full list.
        for (int k = 0; k < std::min (inputNames.size(), kMaxInputNameTable); ++k)
            table.add (inputNames[k]);
        p.midiInputQueue.setPortNames (table);
        if (standalone)
            for (const auto& device : inputs)
                ports.addManagerInputCallback (device.identifier, &p);
    }

    d->outputPortNames = namesOf (ports.outputDevices());
    d->outputPortName = p.getMidiOutputDeviceName();
    d->midiOutRate = p.midiBridge.rate.load();
    d->passthrough = p.midiBridge.passthrough.load();

    // With a device manager, the manager decides what is enabled and the processor's names are
    // rewritten from it. Without one, the processor's own list is the source.
    if (standalone)
    {
        juce::StringArray enabled;
        for (const auto& device : inputs)
            if (ports.isManagerInputEnabled (device.identifier))
                enabled.add (device.name);
        p.setMidiInputDeviceNames (enabled);
        d->enabledInputs = enabled;
    }
    else
    {
        d->enabledInputs = p.getMidiInputDeviceNames();
    }

    // Per-input activity, parallel to the input list.
    d->channelMessageAge.assign (static_cast<size_t> (inputNames.size()), -1);
    // Both age lists are resized to the input list on every refresh, so index k means the same
    // port in all three.
    d->anyMessageAge.assign (static_cast<size_t> (inputNames.size()), -1);
    for (int k = 0; k < inputNames.size(); ++k)
    {
        d->channelMessageAge[static_cast<size_t> (k)] = p.msSinceDeviceActivity (inputNames[k], true);
        d->anyMessageAge[static_cast<size_t> (k)] = p.msSinceDeviceActivity (inputNames[k], false);
    }

    midiSettings->msSinceLastNote = msSinceStamp (p.midiInputQueue.lastHostNoteMs.load(), now);
    // Uses the same now as the note age above, so both indicators are judged at one moment of the
    // dialog's clock.
    d->hostSuspended = isAudioStalled (p.midiInputOpen.load(), p.midiInputQueue.lastDrainMs.load(), p.midiInputQueue.numWaiting(), now);
    d->hostMidiMuted = p.block.midiInIgnoreHost.load();
    d->showHostSection = routingBuildFlagsOf (p).showHostSection;
}

} // namespace tq
