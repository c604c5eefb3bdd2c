/*
 * Carries presets between disk and a running voice panel. Loads and saves both wrap the host's
 * live objects in a HostTarget; a load then passes on what those references do not reach, such as
 * the trace switch and the route lists. VoicePresetRow drives both from the panel's box and
 * button. Since a load or a successful save rebuilds the panel, the row posts that step to the
 * message loop and first checks that the panel still exists.
 */
#include "voice/presets/VoicePresetFlow.h"

#include "platform/SafeFileWrite.h"
#include "voice/panel/VoicePanelHost.h"

namespace tq
{
namespace
{
struct HostTarget
{
    explicit HostTarget (VoicePanelHost& h)
        : trace (h.isVoiceTraceOn()),
          target { h.getVoiceTracker(), h.getInputRecorder(), h.getVoicePanelState(), trace, h.isVoiceTrackerActive() }
    {
    }
    // Must stay declared before target: members initialise in declaration order, and target binds
    // a reference to this bool. A load writes to this copy, so the caller has to hand it back with
    // setVoiceTraceOn.
    bool trace;
    VoicePresetTarget target;
};
} // namespace

bool loadVoicePreset (VoicePanelHost& host, const juce::File& file, bool silent)
{
    HostTarget t (host);
    const auto result = applyVoicePresetFile (t.target, file);
    if (! result.loaded)
    {
        if (! silent)
            host.showHeaderTip ("Could not read preset", file.getFileName());
        return false;
    }
    host.setVoiceTraceOn (t.trace);
    auto& state = host.getVoicePanelState();
    // Derived from the choice the preset left behind: CaptureNotes on gives notesOverdub false.
    state.notesOverdub = ! state.recordChoices[CaptureNotes];
    if (result.hadEngine)
        host.storeVoiceRouteLists();
    // A silent load skips the preview switch even when the file has one, so the start-up default
    // cannot turn live preview on or off.
    if (! silent && result.previewMonitor.has_value())
        host.setVoiceTrackerActive (*result.previewMonitor);
    // Set before the rebuild, because refreshPresetList selects the item whose name equals this
    // one.
    state.presetName = file.getFileNameWithoutExtension();
    host.recreateVoicePanel();
    if (! silent)
        host.showHeaderTip ("Preset loaded: " + file.getFileNameWithoutExtension(), "All tabs applied.");
    return true;
}

bool saveVoicePresetWithNotice (VoicePanelHost& host, const juce::File& file)
{
    HostTarget t (host);
    if (! saveVoicePreset (t.target, file))
    {
        host.showHeaderTip ("Could not save preset", file.getFullPathName());
        return false;
    }
    // Reached only after a successful write, so a failed save keeps the former name.
    host.getVoicePanelState().presetName = file.getFileNameWithoutExtension();
    host.showHeaderTip ("Preset saved: " + file.getFileNameWithoutExtension(), "Everything in the voice panel, one file.");
    return true;
}

bool loadDefaultVoicePresetOnce (VoicePanelHost& host, bool& loadedBefore)
{
    if (loadedBefore)
        return false;
    // Set before the file is looked up, so a missing or unreadable default also uses up the single
    // attempt.
    loadedBefore = true;
    const auto file = getVoicePresetsFolder().getChildFile ("Default.tvp");
    return file.existsAsFile() && loadVoicePreset (host, file, true);
}

VoicePresetRow::VoicePresetRow (VoicePanelHost& h, juce::Component& p, juce::ComboBox& presetBox, juce::TextButton& saveButton)
    : host (h), panel (&p), box (presetBox)
{
    box.setEnabled (true);
    saveButton.setEnabled (true);
    box.setTextWhenNothingSelected ("Preset...");
    box.setTooltip ("Load a preset: every tab at once.\nLeaves alone: your mic gain, your calibration, the song key, and whether record is armed.");
    saveButton.setTooltip ("Save the whole panel as a preset - what it does, not who is singing.\nNot saved: mic gain, calibration, song key, record armed.\nTIP: so switching presets never changes your levels or your key.");
    saveButton.onClick = [this] { saveVoicePresetAs(); };
    box.onChange = [this] { onVoicePresetSelected(); };
    refreshPresetList();
}

void VoicePresetRow::refreshPresetList()
{
    presetFiles = listVoicePresets (getVoicePresetsFolder());
    // Silent here and at the selection below, since a change message would run
    // onVoicePresetSelected and load the preset again.
    box.clear (juce::dontSendNotification);
    const auto& current = host.getVoicePanelState().presetName;
    for (int i = 0; i < presetFiles.size(); ++i)
    {
        const auto name = presetFiles.getReference (i).getFileNameWithoutExtension();
        // A ComboBox keeps id 0 for "nothing selected", so ids are index plus one: presetFiles[0]
        // has id 1.
        box.addItem (name, i + 1);
        if (current.isNotEmpty() && name == current)
            box.setSelectedId (i + 1, juce::dontSendNotification);
    }
}

void VoicePresetRow::saveVoicePresetAs()
{
    // A member, because the dialog is asynchronous and must outlive this call.
    chooser = std::make_unique<tq::ScaledFileChooser> ("Save voice preset", getVoicePresetsFolder().getChildFile ("MyVoice.tvp"), "*.tvp");
    juce::Component::SafePointer<juce::Component> safe = panel;
    // The chooser asks nothing: onVoicePresetFileChosen refuses or asks about replacing.
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, safe] (const juce::FileChooser& fc) {
                              // The panel is tested before anything touches the row. An empty File
                              // means the dialog was cancelled.
                              if (safe == nullptr || fc.getResult() == juce::File())
                                  return;
                              onVoicePresetFileChosen (fc.getResult());
                          });
}

void VoicePresetRow::onVoicePresetFileChosen (const juce::File& chosen)
{
    // Done first so the refusal test, the existence test and the write all concern the same path:
    // choosing Lead.wav checks and writes Lead.tvp.
    const auto target = withPresetExtension (chosen);
    if (const auto refusal = platform::writeRefusal (target); refusal.isNotEmpty())
    {
        host.showHeaderTip ("Could not save preset", target.getFullPathName() + "\n" + refusal);
        return;
    }
    if (target.existsAsFile())
    {
        juce::Component::SafePointer<juce::Component> safe = panel;
        auto answer = [this, safe, target] (bool replace) {
            if (safe != nullptr && replace)
                writeAndRebuild (target);
        };
        if (confirmReplace)
            confirmReplace (target, answer);
        else
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace preset?",
                                                target.getFileName() + " already exists. Replace it?", "Replace", "Cancel",
                                                nullptr,
                                                juce::ModalCallbackFunction::create ([answer] (int r) { answer (r == 1); }));
        return;
    }
    writeAndRebuild (target);
}

void VoicePresetRow::writeAndRebuild (const juce::File& target)
{
    if (! saveVoicePresetWithNotice (host, target))
        return;
    // Rebuilt from a later turn of the loop: this row belongs to the panel being replaced.
    juce::Component::SafePointer<juce::Component> safe = panel;
    // The lambda takes the host pointer and not this, as the row may be gone when it runs.
    auto* h = &host;
    juce::MessageManager::callAsync ([safe, h] {
        if (safe != nullptr)
            h->recreateVoicePanel();
    });
}

void VoicePresetRow::onVoicePresetSelected()
{
    // No selection gives id 0, thus -1, which the range test drops.
    const int index = box.getSelectedId() - 1;
    if (index < 0 || index >= presetFiles.size())
        return;
    // A copy, because presetFiles goes away with the row during the load.
    const auto file = presetFiles[index];
    juce::Component::SafePointer<juce::Component> safe = panel;
    auto* h = &host;
    juce::MessageManager::callAsync ([safe, h, file] {
        if (safe != nullptr)
            loadVoicePreset (*h, file, false);
    });
}

} // namespace tq
