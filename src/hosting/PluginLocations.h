#pragma once

// Where a plug-in may be loaded from. A document (a sketch, a host's saved state) names
// plug-in files by path; a library is never loaded just because a document names it. A path
// is loaded only when it is a VST3 bundle (on Linux a folder ending in ".vst3") inside one of
// the standard VST3 folders or a folder the user added to the plug-in scan paths, or a bundle
// that the user's own plug-in scan found.

#include <juce_core/juce_core.h>

namespace tq
{

// ~/.vst3, /usr/lib/vst3 and /usr/local/lib/vst3.
juce::Array<juce::File> getStandardVst3Folders();

struct PluginLoadRules
{
    juce::Array<juce::File> folders;  // bundles anywhere below these are allowed
    juce::StringArray scannedPlugins; // bundles the user's scan found, allowed wherever they are

    // The standard folders, the given scan paths and the user's scan results.
    static PluginLoadRules forScanPaths (const juce::StringArray& customScanPaths);

    // True when the path is an absolute path without "." or ".." steps that names an existing
    // VST3 bundle folder inside one of the folders, or one of the scanned bundles.
    bool allows (const juce::String& path) const;
};

// Bundles found by the user's own plug-in scan in this process (any thread).
void addUserScannedPlugin (const juce::String& bundlePath);
juce::StringArray getUserScannedPlugins();

} // namespace tq
