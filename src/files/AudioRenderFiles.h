#pragma once

// Where offline renders live and how they are named: export renders in the temporary folder's
// "Tonquill_AudioExport" (pruned after 7 days), renders for the scan in the program's own
// temporary folder (never pruned here).

#include <juce_core/juce_core.h>

namespace tq
{

// The temporary folder + "Tonquill_AudioExport", created when missing.
juce::File getAudioExportFolder();

// "Tonquill_render_YYYYmmdd_HHMMSS_" + 8 random lower-case hex digits + ".flac" or ".wav"
// (local time).
juce::String makeExportRenderName (juce::Time when, bool flac);
// A new export render file in getAudioExportFolder() (not created).
juce::File makeExportRenderFile (bool flac);

// A new file for a render made for the scan: the temporary folder + "Tonquill" (created when
// missing), "scan-render-YYYYmmdd-HHMMSS-" + 8 hex digits + ".wav". The file is not created.
juce::File makeScanRenderFile();

// Deletes the files (not folders, not in subfolders) named "Tonquill_render_*" whose last
// change is more than 7 days before `now`; returns how many went.
int pruneOldExportRenders (const juce::File& folder, juce::Time now);

} // namespace tq
