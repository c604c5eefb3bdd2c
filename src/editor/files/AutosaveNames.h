#pragma once

// The naming and pruning rules of autosave files: "<base>-autosave-YYYYMMDD-HHMMSS.tq".

#include <juce_core/juce_core.h>

namespace tq::autosave
{

inline constexpr const char* kMarker = "-autosave-";
inline constexpr int kStampLength = 15;  // eight digits, "-", six digits

// Whether `text` starts with a stamp (eight digits, "-", six digits).
bool startsWithStamp (const juce::String& text);

// The base name without an earlier autosave suffix: cut before the first "-autosave-" (not at
// the very start) that is followed by a stamp; a name without one is returned as it is.
juce::String stripSuffix (const juce::String& base);

// The base name of a sketch's autosaves: the sketch file's name, else the instance name or
// "Untitled" followed by "-" and the editor tag; without an earlier suffix, made legal.
juce::String baseName (const juce::File& sketchFile, const juce::String& instanceName, const juce::String& editorTag);

// The local time stamp of `t`.
juce::String stamp (juce::Time t);

// An editor tag: the lower-case hex digits of a number from 0 to 65535 (no leading zeros).
juce::String makeEditorTag (juce::Random& random);

// Whether `file` is an autosave of `base` (exactly base, marker, stamp, ".tq").
bool isAutosaveOf (const juce::File& file, const juce::String& base);

// Deletes all but the `keep` newest autosaves of `base` in `folder` (not its subfolders),
// newest by modification time, and the temporary files of its killed autosaves that no writer
// holds. Failed deletions are skipped.
void prune (const juce::File& folder, const juce::String& base, int keep);

// Removes the temporary files "<name>.tq.tmp-<32 hex digits>" in `folder` that no writer holds
// (of any process): what a killed save or autosave left. Returns how many went.
int removeAbandonedSketchTemps (const juce::File& folder);

} // namespace tq::autosave
