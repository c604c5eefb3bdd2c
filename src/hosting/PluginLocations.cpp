/*
 * Answers whether a plug-in path may be loaded, from folders and scanned bundles gathered into a
 * PluginLoadRules. The scanned list is process-wide and grows by one bundle per
 * addUserScannedPlugin call. forScanPaths copies it, so a bundle found afterwards is known only to
 * rules made later.
 */
#include "hosting/PluginLocations.h"

#include <mutex>

namespace tq
{

namespace
{

std::mutex scannedMutex;

juce::StringArray& scannedList()
{
    static juce::StringArray list;
    return list;
}

// True for an absolute path with no "." or ".." step (so it means what it says lexically).
bool isPlainAbsolutePath (const juce::String& path)
{
    if (! path.startsWithChar ('/'))
        return false;
    for (const auto& step : juce::StringArray::fromTokens (path, "/", ""))
        if (step == "." || step == "..")
            return false;
    return true;
}

bool isVst3Bundle (const juce::File& f)
{
    // isDirectory() also makes this an existence test: a missing path or a plain file with that
    // ending is refused.
    return f.hasFileExtension (".vst3") && f.isDirectory();
}

} // namespace

juce::Array<juce::File> getStandardVst3Folders()
{
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") };
}

PluginLoadRules PluginLoadRules::forScanPaths (const juce::StringArray& customScanPaths)
{
    PluginLoadRules rules;
    rules.folders = getStandardVst3Folders();
    // Entries are trimmed before the test; one such as "~/plugins" is skipped because it does not
    // start with "/".
    for (const auto& p : customScanPaths)
        if (isPlainAbsolutePath (p.trim()))
            rules.folders.add (juce::File (p.trim()));
    rules.scannedPlugins = getUserScannedPlugins();
    return rules;
}

bool PluginLoadRules::allows (const juce::String& path) const
{
    if (! isPlainAbsolutePath (path))
        return false;
    const juce::File bundle (path);
    if (! isVst3Bundle (bundle))
        return false;
    if (scannedPlugins.contains (bundle.getFullPathName()))
        return true;
    // The folders are tested again because the member is public and can be filled without
    // forScanPaths.
    for (const auto& folder : folders)
        if (isPlainAbsolutePath (folder.getFullPathName()) && bundle.isAChildOf (folder))
            return true;
    return false;
}

void addUserScannedPlugin (const juce::String& bundlePath)
{
    const std::lock_guard<std::mutex> lock (scannedMutex);
    // Normalised before the duplicate check, so "/a/B.vst3/" and "/a/B.vst3" make one entry, in
    // the form allows() looks up.
    scannedList().addIfNotAlreadyThere (juce::File (bundlePath).getFullPathName());
}

juce::StringArray getUserScannedPlugins()
{
    const std::lock_guard<std::mutex> lock (scannedMutex);
    return scannedList();
}

} // namespace tq
