#pragma once

// The process-wide library of pattern stamps: the user's ".tqkstamp" files in "Stamps" under
// the application data folder and the read-only ones in its "Factory" sub-folder, with the
// search and tag index the pattern browser lists. Message thread only.

#include "pianoroll/stamps/Stamp.h"

#include <vector>

namespace tq
{

class StampLibrary
{
public:
    static StampLibrary& getInstance();

    // "<application data>/Stamps" (not created); "Factory" inside it holds the factory stamps.
    static juce::File getStampsFolder();
    static juce::File getFactoryFolder();

    // Empties the list and reads the user folder (created when missing), then the factory
    // folder when it exists.
    void loadFolders();
    // Appends the stamps with notes of the "*.tqkstamp" files directly inside the folder.
    void loadAll (const juce::File& folder, bool isFactory);
    static Stamp readStampFile (const juce::File& file, bool isFactory);
    // Replaces the stamp's file with its text through a temporary sibling; false on failure.
    static bool writeStampFile (const Stamp& stamp);
    // Saves the stamp under a fresh file name in the user folder (never overwriting one) and
    // lists a copy. The caller's stamp gets its file, date and summary. False (nothing listed,
    // `file` empty) when the file could not be written.
    bool saveStamp (Stamp& stamp);

    std::vector<int> findMatching (const juce::String& searchText, const juce::String& tagFilter) const;
    void rebuildTagIndex();
    int size() const { return static_cast<int> (stamps.size()); }
    const Stamp& operator[] (int index) const { return stamps[static_cast<size_t> (index)]; }
    Stamp& operator[] (int index) { return stamps[static_cast<size_t> (index)]; }
    const juce::StringArray& getTagIndex() const { return tagIndex; }

    // The index of the stamp read from or saved to that file; -1 when none is.
    int indexOfFile (const juce::File& file) const;
    // True for a stamp a scan of the user folder produced: its file, once canonical, is a
    // regular file directly inside the user folder, and it is no factory stamp.
    bool isEditable (int index) const;

    // The edits of the pattern menu, by file; false when the stamp is gone or not editable
    // (nothing changes) or its file could not be written (the list keeps the edit).
    bool renameStamp (const juce::File& file, const juce::String& newName);
    bool setStampTags (const juce::File& file, const juce::String& commaSeparated);
    bool deleteStamp (const juce::File& file);

    // The tags of the dialogs: split at commas, trimmed, lower-cased, empty pieces dropped.
    static juce::StringArray parseTags (const juce::String& commaSeparated);
    // The file base name of a stamp name: [A-Za-z0-9_-] only, "stamp" when empty.
    static juce::String fileBaseName (const juce::String& name);

private:
    std::vector<Stamp> stamps;
    juce::StringArray tagIndex;
};

} // namespace tq
