#pragma once

// The temporary MIDI file of a drag out of the roll (and of "Export MIDI"): a private folder
// of the user's, clean-up of old export files there, and an exclusive, all-or-nothing write.

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq
{

class PianoRollEditor;

inline constexpr juce::int64 kExportTempMaxAgeMs = 604800000;  // 7 days

// The folder drag-out files go to: a "tonquill-<uid>" folder in the user's temporary folder,
// made with owner-only rights; when a link, a file or someone else's folder has that name, the
// private folder <application data>/Tonquill/Runtime (platform/PrivateFolder.h). Empty when
// neither can be had.
juce::File exportTempFolder();
// The same checks on a given folder (made when missing and `create` is set).
juce::File checkedPrivateFolder (const juce::File& folder, bool create);

// Deletes the user's own regular files matching "Tonquill_*export*.mid" older than 7 days
// from the folder, and returns a fresh file there named baseName + "_" + 32 hex digits +
// ".mid" (not created). A missing folder gives a missing file.
juce::File deleteOldExportTempFiles (const juce::String& baseName);
juce::File deleteOldExportTempFiles (const juce::String& baseName, const juce::File& folder, juce::int64 nowMs);

// Why there is no folder for exports: a link someone else made in the temporary folder (said as
// a save onto such a link says it) or a name there that is not this user's alone, with no
// fallback to be had; empty when there is a folder.
juce::String exportTempFolderRefusal();

// 32 lower-case hex digits of 128 random bits in the version-4 layout.
juce::String makeExportFileId();

// Writes the MIDI file (format 1) to a file it creates exclusively (owner-only rights); false
// when the file exists or cannot be written, and then nothing it wrote is left behind.
bool writeMidiStreamToFile (const juce::MidiFile& midiFile, const juce::File& file);

// Whether the roll's MIDI export would hold a note: false when the notes it takes are all
// ghosted, without length or outside the chosen range, or there are none.
bool hasExportableNotes (PianoRollEditor& roll);

} // namespace tq
