#pragma once

// Voice presets: the whole voice panel (tracker settings, input filters, the editor-held panel
// options, the twelve curves and the card layout) in one ".tvp" XML file, root TQVoicePreset.
// Not in a preset: input gain, calibration, key, record-armed, trigger pads. Message thread only.

#include "voice/panel/VoicePanelState.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace tq
{

class InputRecorder;
class VoiceTracker;

// Where a preset's values live.
struct VoicePresetTarget
{
    VoiceTracker& tracker;
    InputRecorder& recorder;
    VoicePanelState& state;
    bool& voiceTrace;             // the roll's live trace switch
    bool previewMonitor = false;  // the live preview, as written (a load reports the file's value)
};

// "Tonquill/Voice Presets" in the documents folder ($HOME without one), created when missing.
juce::File getVoicePresetsFolder();

// The document for the current values.
std::unique_ptr<juce::XmlElement> makeVoicePresetXml (const VoicePresetTarget& target);

// Writes the document through a temporary sibling; false (the old file untouched) on failure.
bool saveVoicePreset (const VoicePresetTarget& target, const juce::File& file);

struct VoicePresetLoad
{
    bool loaded = false;                 // the root is TQVoicePreset (any letter case)
    bool hadEngine = false;              // an Engine element set the route order
    std::optional<bool> previewMonitor;  // the file's live preview switch, when it has one
};

// Applies a preset by its load rules; a missing file, bad XML or another root changes nothing.
VoicePresetLoad applyVoicePresetFile (const VoicePresetTarget& target, const juce::File& file);
VoicePresetLoad applyVoicePresetXml (const VoicePresetTarget& target, const juce::XmlElement& root);

// A chosen save name with the ".tvp" extension in place of any other.
juce::File withPresetExtension (const juce::File& chosen);

// The folder's "*.tvp" files (not recursive), sorted by file name ignoring case.
juce::Array<juce::File> listVoicePresets (const juce::File& folder);

} // namespace tq
