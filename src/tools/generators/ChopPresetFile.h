#pragma once

// Chop presets (".tqchop", version 1): the file with its clamps, the presets menu and the load
// and save flows of the Chop dialog, which implements ChopPresetTarget.

#include "tools/generators/ChopPattern.h"
#include "tools/timing/LibraryMenu.h"
#include "tools/timing/LibraryPrompts.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace tq
{

inline constexpr const char* chopPresetExtension = ".tqchop";
inline constexpr int chopPresetSaveId = 9001;
inline constexpr int chopPresetOpenFolderId = 9002;

// What the presets flows need of the Chop dialog. Implemented by ChopDialog.
class ChopPresetTarget
{
public:
    virtual ~ChopPresetTarget() = default;

    // The settings a save writes, and the selected rhythm's name (empty when the index names none).
    virtual ChopSettings getChopSettings() const = 0;
    virtual juce::String getSelectedRhythmName() const = 0;

    virtual int findRhythmByName (const juce::String& name) const = 0;
    virtual void scanUserRhythms() = 0;
    virtual void selectRhythm (int index) = 0;
    virtual void setSlices (int slices) = 0;
    virtual void setGap (double gap) = 0;  // fraction 0..0.99 (the slider shows percent)
    virtual void setFollowCurve (bool follow) = 0;
    virtual void setRate (double rate) = 0;
    // Sets the mode and shows that mode's controls (updateModeControls).
    virtual void setMode (int mode) = 0;
    // Each replaces its canvas's points (WaveformCanvas::setPoints).
    virtual void setSpeedCurve (CCPointList points) = 0;
    virtual void setGapCurve (CCPointList points) = 0;
    virtual void setVelocityCurve (CCPointList points) = 0;
    virtual juce::String getPresetName() const = 0;
    // Sets presetName and repaints.
    virtual void setPresetName (const juce::String& name) = 0;
    virtual void settingsChanged() = 0;
};

// Returns the dialog while it exists, else null (a SafePointer's get()).
using ChopPresetTargetRef = std::function<ChopPresetTarget*()>;

// documents / "Tonquill" / "Chop Presets", created when missing.
juce::File getChopPresetsFolder();

// The curve form of the library files; an empty list is null.
juce::var chopCurveToVar (const CCPointList& points);
// The points of a curve member; the flat default (0, 1), (1, 1) when fewer than two.
CCPointList chopCurveFromVar (const juce::var& value);

// "version" 1, "mode", "slices", "gap", "followCurve", "rate", "rhythm" (left out when the name
// is empty), "speedEnv", "gapEnv", "velocityEnv".
juce::var chopPresetToVar (const ChopSettings& settings, const juce::String& rhythmName);
juce::String chopPresetText (const ChopSettings& settings, const juce::String& rhythmName);

// A preset as it loads, with the table's defaults and clamps applied.
struct ChopPresetRead
{
    int mode = 0;             // 0..1
    juce::String rhythm;
    int slices = 4;           // 2..256
    double gap = 0.1;         // 0..0.99
    bool followCurve = true;
    double rate = 1.0;        // 0.1..8
    CCPointList speedEnv;     // at least two points
    CCPointList gapEnv;
    CCPointList velocityEnv;
};

// Nothing when the text (or file) holds no JSON object.
std::optional<ChopPresetRead> parseChopPreset (const juce::String& text);
std::optional<ChopPresetRead> readChopPresetFile (const juce::File& file);

// Loads the file into the dialog in the stored order (rhythm by name, rescanning once for a
// name not found; slices, gap, follow, rate, mode, the three curves, the preset name, then
// settingsChanged). False, and nothing changed, when the file holds no JSON object.
bool loadChopPresetFile (ChopPresetTarget& target, const juce::File& file);

// The "*.tqchop" files directly inside the folder, sorted by full path ignoring case.
juce::Array<juce::File> listChopPresets (const juce::File& folder);

// One item per file (id position + 1, ticked when its name is presetName) or the disabled
// "No presets yet - set up a chop and hit Save", a separator, "Save current as preset..."
// (9001) and "Open presets folder" (9002).
LibraryMenu buildChopPresetMenu (const juce::Array<juce::File>& files, const juce::String& presetName);

// The menu's completion, with the files as they were when the menu opened. Nothing for a
// closed dialog; 9001 saves, 9002 reveals the folder, 1..N loads, anything else nothing.
void handleChopPresetMenuResult (int id, const juce::Array<juce::File>& files, LibraryPrompts& prompts,
                                 ChopPresetTargetRef target);

// The save flow: the text of the dialog's settings now, then the chooser ("Save Chop
// Preset", the presets folder, "*.tqchop"), whose completion is onChopPresetNamed.
void saveChopPreset (LibraryPrompts& prompts, ChopPresetTargetRef target);
// The chooser's completion: nothing without a file; the target is the chosen file with
// ".tqchop"; when that adds the extension and names an existing file, "Replace preset?" is
// asked first; then writeChopPresetFile.
void onChopPresetNamed (LibraryPrompts& prompts, ChopPresetTargetRef target, const juce::String& text,
                        const juce::File& chosen);
// Writes the text (even once the dialog closed); on success sets the dialog's preset name,
// on failure warns "Couldn't save preset". True when written.
bool writeChopPresetFile (LibraryPrompts& prompts, ChopPresetTargetRef target, const juce::String& text,
                          const juce::File& file);

} // namespace tq
