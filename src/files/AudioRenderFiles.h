#pragma once

// Where offline renders live and how they are named: export renders in the temporary folder's
// "Tonquill_AudioExport" (pruned after 7 days), renders for the scan in the program's own
// temporary folder (never pruned here). Both are folders of the user's alone (mode 0700): when
// the name in the temporary folder is taken by someone else, by a link or by a file, a folder in
// the application data folder is used instead (platform/PrivateFolder.h). Renders are written
// with owner-only rights.

#include <juce_core/juce_core.h>

namespace tq
{

// The temporary folder + "Tonquill_AudioExport", else <application data>/Tonquill/AudioExport;
// created when missing, empty when no private folder can be had.
juce::File getAudioExportFolder();
// The temporary folder + "Tonquill", else <application data>/Tonquill/ScanRenders; the same.
juce::File getScanRenderFolder();

// "Tonquill_render_YYYYmmdd_HHMMSS_" + 8 random lower-case hex digits + ".flac" or ".wav"
// (local time).
juce::String makeExportRenderName (juce::Time when, bool flac);
// A new export render file in getAudioExportFolder() (not created); empty without a folder.
juce::File makeExportRenderFile (bool flac);

// A new file for a render made for the scan in getScanRenderFolder(),
// "scan-render-YYYYmmdd-HHMMSS-" + 8 hex digits + ".wav". The file is not created; empty
// without a folder.
juce::File makeScanRenderFile();

// Deletes the files (not folders, not in subfolders) named "Tonquill_render_*" whose last
// change is more than 7 days before `now`; returns how many went.
int pruneOldExportRenders (const juce::File& folder, juce::Time now);

} // namespace tq
