#pragma once

// The panel's preset row and the editor's start-up load: loading and saving through the voice
// panel's host, with the header notices, the live preview switch and the panel rebuild.

#include "app/FileChoosers.h"
#include "voice/presets/VoicePreset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

class VoicePanelHost;

// Loads a preset into the host's engine and state; unless silent, shows the notices and applies
// the file's live preview switch. Rebuilds the open panel. False for an unreadable file.
bool loadVoicePreset (VoicePanelHost& host, const juce::File& file, bool silent);

// Writes the host's current values; the notice says "Preset saved: " or "Could not save preset".
bool saveVoicePresetWithNotice (VoicePanelHost& host, const juce::File& file);

// The editor's first construction for a processor: "Default.tvp" of the presets folder, loaded
// silently once (`loadedBefore` is the processor's one-shot flag). True when it was applied.
bool loadDefaultVoicePresetOnce (VoicePanelHost& host, bool& loadedBefore);

// The "SAVE" button and the "Preset..." box of one panel.
class VoicePresetRow
{
public:
    VoicePresetRow (VoicePanelHost& host, juce::Component& panel, juce::ComboBox& presetBox, juce::TextButton& saveButton);

    // Lists the presets folder into the box (nothing selected).
    void refreshPresetList();
    // The SAVE flow: a save dialog in the presets folder, then the write and a panel rebuild.
    void saveVoicePresetAs();
    // The box's change: the load is posted, since it destroys this panel.
    void onVoicePresetSelected();
    // The dialog's answer (also the tests' way in): fixes the extension, asks before that fix
    // replaces another existing file, writes and rebuilds.
    void onVoicePresetFileChosen (const juce::File& chosen);

    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }
    // Set when the extension fix lands on an existing file; the answer arrives asynchronously.
    std::function<void (const juce::File& target, std::function<void (bool replace)> answer)> confirmReplace;

private:
    VoicePanelHost& host;
    juce::Component::SafePointer<juce::Component> panel;
    juce::ComboBox& box;
    juce::Array<juce::File> presetFiles;
    std::unique_ptr<tq::ScaledFileChooser> chooser;

    void writeAndRebuild (const juce::File& target);
};

} // namespace tq
