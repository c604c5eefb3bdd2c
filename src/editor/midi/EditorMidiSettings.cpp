// The "MIDI Settings" window: opening it over the editor, its callbacks, the port handlers
// with their loop guards and the output settings copied into the processor.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/files/EditorHiddenCopy.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/RoutingDialog.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/midi/MidiSettingsState.h"
#include "editor/midi/MpeCheckState.h"
#include "editor/midi/MpeCheckEngine.h"
#include "editor/dialogs/MpeCheckOverlay.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
const juce::String kPortHeldStandalone =
    "Another program holds that port - often a DAW or another standalone instrument. Close it there, then enable this port again.";
const juce::String kPortHeldPlugin = "Another program holds that port - usually your DAW. Free it there, then enable it here again.";

// Keeps the list of ports that would not open: a success takes the name off, a failure adds it
// once however often the user retries.
void markFailed (juce::StringArray& failed, const juce::String& name, bool ok)
{
    if (ok)
        failed.removeString (name);
    else
        failed.addIfNotAlreadyThere (name);
}
} // namespace

// Has to run before the other methods here, which use midiSettings and mpeCheck without a null
// check. The window and the check are then reached through the hooks set below.
void TonquillAudioProcessorEditor::installMidiSettings()
{
    midiSettings = std::make_unique<MidiSettingsState>();
    mpeCheck = std::make_unique<MpeCheckState>();
    mpeCheck->measure = runMpeCheck;
    mpeCheck->makeDialog = [] { return makeMpeCheckOverlay(); };
    headerActions.showMidiSettings = [this] (int tab) { showMidiSettings (tab); };
    onCheckMpe = [this] { startMpeCheck(); };
    evaluateMpeCheck = [this] (const MpeCheckResult& result, const juce::String& name) { showMpeCheckReport (result, name); };
}

// Null both when the slot is empty and when it holds some other kind of dialog, so callers test
// the result rather than routingDialog itself.
RoutingDialog* TonquillAudioProcessorEditor::getRoutingDialog() const
{
    return dynamic_cast<RoutingDialog*> (routingDialog.get());
}

// Builds the dialog and its callbacks only if none is open; a second call reuses it, reloads its
// values from the processor and brings it to the front.
void TonquillAudioProcessorEditor::showMidiSettings (int tab)
{
    auto& p = *processor;
    if (hostedPluginEditor != nullptr)
        hostedPluginEditor->hideFloatWindow();

    // The callbacks hold this reference and not a bare this, and test it before use, because a
    // dialog event may come after the editor has gone.
    const EditorRef safe (this);
    if (getRoutingDialog() == nullptr)
    {
        auto created = std::make_unique<RoutingDialog>();
        auto& d = *created;
        d.onInputToggled = [safe] (const juce::String& name, bool enable)
        {
            if (safe != nullptr)
                safe->openMidiInputPort (name, enable);
        };
        d.onOutputPortChosen = [safe] (const juce::String& name)
        {
            if (safe != nullptr)
                safe->openMidiOutputPort (name);
        };
        d.onPassthroughChanged = [safe] (bool on)
        {
            if (safe != nullptr)
                safe->onPassthroughToggled (on);
        };
        d.onOutRateChanged = [safe] (int rate)
        {
            if (safe != nullptr)
                safe->processor->midiBridge.rate.store (rate);
        };
        // This callback carries no value, so the new state is read from the dialog, which has to
        // have changed hostMidiMuted before calling.
        d.onHostMuteToggled = [safe]
        {
            if (safe != nullptr)
                if (auto* dialog = safe->getRoutingDialog())
                    safe->processor->block.midiInIgnoreHost.store (dialog->hostMidiMuted);
        };
        d.onSettingsChanged = [safe]
        {
            if (safe != nullptr)
                safe->copyMidiOutputSettings();
        };
        d.onClose = [safe]
        {
            if (safe != nullptr)
                safe->closeMidiSettings();
        };
        // From here the slot owns the dialog; it is fetched again below so that a new and a reused
        // dialog take the same path.
        routingDialog = std::move (created);
    }
    auto& d = *getRoutingDialog();

    // Fills the port lists and indicators at once, so the window does not have to wait for its
    // first poll.
    refreshMidiPorts();
    d.onPoll = [safe]
    {
        if (safe != nullptr)
            safe->refreshMidiPorts();
    };

    // The reverse of copyMidiOutputSettings, which writes the whole set back after any change. A
    // setting added there must be loaded here too, or the dialog's default would overwrite the
    // processor's value.
    d.midiOutputEnabled = p.midiOutputEnabled.load();
    d.internalAudioEnabled = p.internalAudioEnabled.load();
    d.mpePitchBendRange = p.mpePitchBendRange.load();
    d.mpeManagerBendRange = p.block.mpeManagerBendRange.load();
    d.mpeWheelEnabled = p.block.mpeWheelEnabled.load();
    d.midiOutputMode = p.midiOutputMode.load();
    d.monoBendRange = p.monoBendRange.load();
    d.multiChannelOut = p.multiChannelOut.load();
    d.multiChLo = p.multiChLo.load();
    d.multiChHi = p.multiChHi.load();
    const auto flags = routingBuildFlagsOf (p);
    d.isBitwigClap = flags.isBitwigClap;
    d.showHostSection = flags.showHostSection;
    d.clapNoteExpressions = AppSettings::getInstance().clapNoteExpressions;

    d.onNoteExpressionsChanged = [safe] (bool on)
    {
        if (safe != nullptr)
            safe->applyPerNoteBends (on);
    };

    // The tab is settled from the one asked for and the one last shown, and the result is
    // remembered at once, so it holds even if the user never switches tabs.
    const int shown = routingTabToShow (tab, midiSettings->lastMidiSettingsTab);
    midiSettings->lastMidiSettingsTab = shown;
    d.activeTab = shown;
    d.onTabChanged = [safe] (int t)
    {
        if (safe != nullptr)
            safe->midiSettings->lastMidiSettingsTab = t;
    };

    addAndMakeVisible (d);
    d.setBounds (0, 0, getWidth(), getHeight());
    d.toFront (false);
    // JUCE expects a component to be on screen when it grabs the focus, so an editor that is not
    // showing skips this.
    if (d.isShowing())
        d.grabKeyboardFocus();
    d.repaint();
}

// Refuses a port that would loop, switches the input through the device manager or the processor,
// then brings the failure list and the enabled list of the dialog up to date. It also works with
// no dialog open, hence the tests of d.
void TonquillAudioProcessorEditor::openMidiInputPort (const juce::String& name, bool enable)
{
    auto* d = getRoutingDialog();
    auto& p = *processor;
    // Only enabling is refused; turning an input off has to work even if its name is also the
    // output's.
    if (enable && name == p.getMidiOutputDeviceName())
    {
        roll.showHeaderTip ("That port is our MIDI OUTPUT",
                            "Enabling it as an input too would loop our own MIDI back into itself forever. Pick a different port, or "
                            "change the output.");
        return;
    }
    if (midiSettings->ports == nullptr)
        midiSettings->ports = makeSystemMidiPorts();
    auto& ports = *midiSettings->ports;
    auto& settings = AppSettings::getInstance();

    if (ports.hasDeviceManager())
    {
        const auto devices = ports.inputDevices();
        bool nowEnabled = false;
        // There is no break, because devices can share a name and the dialog passes nothing else.
        // With two inputs called "Keys" both are switched, and one that opens is enough for
        // nowEnabled.
        for (const auto& device : devices)
        {
            if (device.name != name)
                continue;
            ports.setManagerInputEnabled (device.identifier, enable);
            // Asked again after the switch, since a port held elsewhere can stay closed although
            // it was just enabled.
            if (enable && ports.isManagerInputEnabled (device.identifier))
            {
                nowEnabled = true;
                // The processor's callback is attached only to enabled inputs.
                ports.addManagerInputCallback (device.identifier, &p);
            }
        }
        // Switching off counts as success whatever the manager did; only a requested port that did
        // not open is a failure.
        const bool ok = ! enable || nowEnabled;
        juce::StringArray enabledNames;
        // Rebuilt from what the manager reports instead of adding or removing name, so a port that
        // failed to open is not listed as enabled.
        for (const auto& device : devices)
            if (ports.isManagerInputEnabled (device.identifier))
                enabledNames.add (device.name);
        if (d != nullptr)
            markFailed (d->inputsInUseElsewhere, name, ok);
        if (! ok)
            roll.showHeaderTip ("Could not open " + name, kPortHeldStandalone);
        // Recorded even when the port failed to open: the user has made a choice either way.
        settings.markMidiInputsChosen();
        p.setMidiInputDeviceNames (enabledNames);
        if (d != nullptr)
            d->enabledInputs = enabledNames;
    }
    else
    {
        settings.markMidiInputsChosen();
        // Without a device manager the processor opens the port itself, and its own list is read
        // back below for the same reason as above.
        const bool ok = ports.setProcessorInput (p, name, enable);
        if (d != nullptr)
            markFailed (d->inputsInUseElsewhere, name, ok);
        if (! ok)
            roll.showHeaderTip ("Could not open " + name, kPortHeldPlugin);
        if (d != nullptr)
            d->enabledInputs = p.getMidiInputDeviceNames();
    }
    if (d != nullptr)
        d->repaint();
}

// An empty name means no output and closes the port. Any other name is checked against the inputs,
// opened, and handed to the bridge only if that worked.
void TonquillAudioProcessorEditor::openMidiOutputPort (const juce::String& name)
{
    auto* d = getRoutingDialog();
    auto& p = *processor;
    // The counterpart of the test in openMidiInputPort; both are needed because either side may be
    // chosen first.
    if (name.isNotEmpty() && p.getMidiInputDeviceNames().contains (name))
    {
        roll.showHeaderTip ("That port is already a MIDI INPUT",
                            "Sending to a port we also listen on would loop our own MIDI back into itself. Turn it off as an input first.");
        return;
    }
    // Writes the outcome to the dialog if there is one; each exit below the loop guard goes
    // through it, so a failure mark from an earlier attempt is cleared by a later success.
    const auto report = [d] (bool failed, const juce::String& selected)
    {
        if (d == nullptr)
            return;
        d->outputCouldNotOpen = failed;
        d->outputPortName = selected;
        d->repaint();
    };
    if (name.isEmpty())
    {
        p.midiBridge.closePort();
        report (false, {});
        return;
    }
    if (midiSettings->ports == nullptr)
        midiSettings->ports = makeSystemMidiPorts();
    // The new port opens first; only then does it replace the one in use.
    std::unique_ptr<MidiBridgeOut::Sink> sink;
    // Unlike the inputs, the first device with this name is the one taken; if it does not open,
    // later ones of the same name are not tried.
    for (const auto& device : midiSettings->ports->outputDevices())
    {
        if (device.name == name)
        {
            sink = midiSettings->ports->openOutput (device);
            break;
        }
    }
    // Covers a name that has vanished from the system as well as a port that would not open. The
    // bridge has not been touched yet.
    if (sink == nullptr)
    {
        report (true, {});
        roll.showHeaderTip ("Could not open " + name, "Another program may hold that port. Free it and try again.");
        return;
    }
    p.midiBridge.openSink (std::move (sink), name, true);
    report (false, name);
    roll.showHeaderTip ("MIDI out: " + name, "MPE goes straight to the port, around the host. Thin it below if the receiver chokes on dense data.");
}

void TonquillAudioProcessorEditor::onPassthroughToggled (bool on)
{
    processor->midiBridge.passthrough.store (on);
    if (on)
        roll.showHeaderTip ("Passthrough on - watch for loops",
                            "Incoming MIDI now leaves via the port too. If your DAW also listens on it, that is a feedback loop.");
}

// Copies the whole set whichever control changed, then tells the hosted synth if its MPE setup has
// to follow.
void TonquillAudioProcessorEditor::copyMidiOutputSettings()
{
    auto* d = getRoutingDialog();
    if (d == nullptr)
        return;
    auto& p = *processor;
    // Read before the stores below, as mpeConfigurationAfterChange compares the old mode and
    // multichannel switch with the new ones.
    const int oldMode = p.midiOutputMode.load();
    const bool oldMulti = p.multiChannelOut.load();

    p.midiOutputEnabled.store (d->midiOutputEnabled);
    p.internalAudioEnabled.store (d->internalAudioEnabled);
    p.mpePitchBendRange.store (d->mpePitchBendRange);
    p.block.mpeManagerBendRange.store (d->mpeManagerBendRange);
    p.block.mpeWheelEnabled.store (d->mpeWheelEnabled);
    p.midiOutputMode.store (d->midiOutputMode);
    p.monoBendRange.store (d->monoBendRange);
    // The channel bounds go in before the switch that turns them on, so a thread that sees the
    // switch newly on also finds the new bounds.
    p.multiChLo.store (d->multiChLo);
    p.multiChHi.store (d->multiChHi);
    p.multiChannelOut.store (d->multiChannelOut);

    // An empty result means the change needs no message, so moving only a bend range, say, need
    // not reconfigure the synth.
    if (p.synthHost.isPluginLoaded())
        if (const auto members = mpeConfigurationAfterChange (oldMode, oldMulti, d->midiOutputMode, d->multiChannelOut))
        {
            // When the hook is set it replaces the direct call; the message is not sent twice.
            if (midiSettings->sendMpeConfiguration)
                midiSettings->sendMpeConfiguration (*members);
            else
                p.synthHost.sendMpeConfiguration (*members);
        }

    if (midiSettings->showBuiltInMidiOutput)
        midiSettings->showBuiltInMidiOutput (d->midiOutputEnabled);
}

// The choice is saved in any case. Only when setClapNoteExpressions returns true is Internal Audio
// read back into the dialog and the user told about it.
void TonquillAudioProcessorEditor::applyPerNoteBends (bool on)
{
    AppSettings::getInstance().set (&AppSettings::clapNoteExpressions, on);
    if (processor->setClapNoteExpressions (on))
    {
        if (auto* d = getRoutingDialog())
        {
            // Without this the open dialog would keep the old value, and its next change would
            // write that back through copyMidiOutputSettings.
            d->internalAudioEnabled = processor->internalAudioEnabled.load();
            d->repaint();
        }
        if (on)
            roll.showHeaderTip ("Tonquill's own synth is off", "The Bitwig device after it plays your notes (Internal Audio, above).");
        else
            roll.showHeaderTip ("Tonquill's own synth is back on", "Internal Audio is on again.");
    }
    roll.repaint();
}

// Does nothing when the window is already gone, so a repeated close is harmless.
void TonquillAudioProcessorEditor::closeMidiSettings()
{
    auto* d = getRoutingDialog();
    if (d == nullptr)
        return;
    if (midiSettings->showBuiltInMidiOutput)
        midiSettings->showBuiltInMidiOutput (processor->midiOutputEnabled.load());
    // Polling ends before the dialog is dismissed, so no refresh is started from it while it goes
    // away.
    d->onPoll = nullptr;
    dialog::dismissSlot (*this, routingDialog);
    routingDialog = nullptr;
    // The synth's floating window was hidden on opening; it comes back only if the Synth tab is
    // the one in view.
    if (activeTab == Tab::Synth && hostedPluginEditor != nullptr)
        hostedPluginEditor->showFloatWindow();
}

} // namespace tq
