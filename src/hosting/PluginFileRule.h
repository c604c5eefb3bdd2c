#pragma once

// Which plug-in files a document (a sketch or a host's saved state) may make us load. A
// document only names a path; loading it runs the library's code. So a named file is loaded
// only when it is a VST3 bundle inside the standard VST3 folders (~/.vst3, /usr/lib/vst3,
// /usr/local/lib/vst3), inside a folder the user added to the scan paths, or a file the
// user's own plug-in scan found. Anything else stays a missing-plug-in record.
//
// Paths are taken as written: a path with a "." or ".." step is refused, so that it cannot
// climb out of an allowed folder; links that the user placed inside an allowed folder count
// as inside it.

#include <juce_core/juce_core.h>

namespace tq
{

class PluginFileRule
{
public:
    // Allows exactly the given folders (and what is inside them) and the given files.
    PluginFileRule (const juce::Array<juce::File>& allowedFolders, const juce::StringArray& scannedFiles);

    // Allows exactly the given folders.
    static PluginFileRule allowingFolders (const juce::Array<juce::File>& allowedFolders) { return { allowedFolders, {} }; }

    // The standard folders, the given scan paths (those that are plain absolute paths) and the
    // files the plug-in scan reported (see setScannedPluginFiles).
    static PluginFileRule forScanPaths (const juce::StringArray& customScanPaths);

    // forScanPaths with the scan paths of the app's settings. Message thread.
    static PluginFileRule forCurrentUser();

    // ~/.vst3, /usr/lib/vst3 and /usr/local/lib/vst3.
    static juce::Array<juce::File> standardFolders();

    // What the user's last plug-in scan found; the scanner calls this. Any thread.
    static void setScannedPluginFiles (const juce::StringArray& files);
    static juce::StringArray getScannedPluginFiles();

    // True when a document may make us load this path.
    bool allows (const juce::String& path) const;

    const juce::Array<juce::File>& getAllowedFolders() const noexcept { return folders; }

private:
    juce::Array<juce::File> folders;
    juce::StringArray files;
};

} // namespace tq
