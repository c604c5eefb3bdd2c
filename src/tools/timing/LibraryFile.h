#pragma once

// The one writer and the one reader of the user library files (LFO presets, shapes,
// waveforms, chop presets): single JSON objects in the framework's multi-line layout.

#include <juce_core/juce_core.h>

#include <functional>

namespace tq
{

// The object as the files hold it: multi-line JSON, at most 15 decimals, every LF written as
// CR LF (a CR LF already there is kept), no byte-order mark.
juce::String libraryFileText (const juce::var& object);

// Writes libraryFileText (object) as UTF-8 through a temporary sibling that then replaces the
// target, up to five tries 100 ms apart; true when the target holds the new text.
bool writeLibraryFile (const juce::File& target, const juce::var& object);
// The same for a text made beforehand (CR LF conversion included).
bool writeLibraryText (const juce::File& target, const juce::String& text);

// The file's object, or null when the file is missing, is no JSON object, holds a number too
// long for the reader, or does not parse. The text ends at a NUL.
juce::DynamicObject::Ptr readLibraryFile (const juce::File& file);
juce::DynamicObject::Ptr parseLibraryText (const juce::String& text);

// Members with the var's own conversions; a missing member, null or a number that is not
// finite gives the fallback. Integers are truncated and kept inside the int range.
double libraryNumber (const juce::DynamicObject& object, const juce::Identifier& key, double fallback);
int libraryInt (const juce::DynamicObject& object, const juce::Identifier& key, int fallback);
bool libraryBool (const juce::DynamicObject& object, const juce::Identifier& key, bool fallback);
juce::String libraryString (const juce::DynamicObject& object, const juce::Identifier& key);

// documents / "Tonquill" / name, created when missing (a failure is ignored); an empty File
// when the system names no documents folder.
juce::File getLibraryFolder (const juce::String& name);

// The files matching `pattern` directly inside the folder: in the listing's own order, or
// sorted by full path ignoring case.
juce::Array<juce::File> listLibraryFiles (const juce::File& folder, const juce::String& pattern, bool sorted);

// The chosen file with everything from the last dot of its name replaced by `extension`
// (".tqlfop"); a name without a dot gets the extension appended.
juce::File withLibraryExtension (const juce::File& chosen, const juce::String& extension);

// The file name up to its last dot: "a.b" for "a.b.tqlfop", empty for ".tqlfop" (which the
// framework's getFileNameWithoutExtension would keep whole, as a hidden file's name).
juce::String libraryDisplayName (const juce::File& file);

// Moves the file to the trash, else deletes it; true when it is gone from its folder.
bool moveLibraryFileToTrash (const juce::File& file);

// The warning a failed library write shows: "Tonquill couldn't write <path>. Check the
// folder isn't read-only."
juce::String libraryWriteFailureMessage (const juce::File& target);

class LibraryPrompts;

// Runs `write` for a file named in a save chooser (which asks nothing itself). What may not be
// written (platform::writeRefusal) gets the warning `failureTitle` with the reason at once; an
// existing file is written only after OK to the question `replaceTitle` / `replaceMessage`.
void confirmLibraryWriteThen (LibraryPrompts& prompts, const juce::File& file, const juce::String& failureTitle,
                              const juce::String& replaceTitle, const juce::String& replaceMessage,
                              std::function<void()> write);

} // namespace tq
