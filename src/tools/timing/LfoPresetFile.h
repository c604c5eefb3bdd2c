#pragma once

// LFO presets (".tqlfop", version 2): the file, the presets box items, loading into the
// dialog and the save flow.

#include "tools/timing/LfoLibraryTargets.h"
#include "tools/timing/LibraryPrompts.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace tq
{

inline constexpr const char* lfoPresetExtension = ".tqlfop";
inline constexpr int firstLfoPresetId = 100;

// documents / "Tonquill" / "LFO Presets", created when missing.
juce::File getLfoPresetsFolder();

// "version" 2, "cycles", "depth", "noteBeats", "tiedEndpoints", "perpMode", "speedAnchor",
// "shape", "depthEnv", "speedEnv" in that order.
juce::var lfoPresetToVar (const LfoPresetValues& values);

// A preset as it loads: the table's defaults for missing members, the anchor clamped to 0..2,
// an empty shape meaning "keep the canvas's curve", the envelopes flat at 1 when empty;
// noteBeats is not read.
using LfoPresetRead = LfoPresetValues;

// Nothing when the file is missing or holds no JSON object.
std::optional<LfoPresetRead> readLfoPresetFile (const juce::File& file);
std::optional<LfoPresetRead> parseLfoPreset (const juce::String& text);

// The flat envelope: (0, 1), (1, 1) without handles.
CCPointList flatLfoEnvelope();

struct LfoPresetItem
{
    int id = 0;
    juce::String text;  // the file name up to its last dot
};

// The presets box items for files in the order given: ids from 100 on; a file whose name is
// empty before its last dot gets no item but uses up its id.
std::vector<LfoPresetItem> assignLfoPresetIds (const juce::Array<juce::File>& files);

// The "*.tqlfop" files directly inside the folder, in the listing's order (not sorted).
juce::Array<juce::File> listLfoPresetFiles (const juce::File& folder);

// The preset file behind a box item's text.
juce::File lfoPresetFileFor (const juce::String& itemText);

// Applies the file to the dialog in the stored order, then refreshes its preview. False, and
// nothing changed, when the file is missing or no JSON object.
bool loadLfoPresetFile (LfoPresetTarget& target, const juce::File& file);

// The "Save" button: asks for a file ("Save LFO Preset", the presets folder, "*.tqlfop");
// the completion is writeLfoPresetFile with the target the getter then returns.
void promptSaveLfoPreset (LibraryPrompts& prompts, std::function<LfoPresetTarget*()> target);

// The chooser's completion: nothing for no file or a closed dialog (null); otherwise writes
// the dialog's values under the chosen name with ".tqlfop", warns when that fails, and
// refreshes the presets box. Returns the file written, or File().
juce::File writeLfoPresetFile (LibraryPrompts& prompts, LfoPresetTarget* target, const juce::File& chosen);

} // namespace tq
