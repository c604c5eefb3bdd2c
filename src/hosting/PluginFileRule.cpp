/*
 * Decides whether a path may be loaded by comparing it with a list of folders and a list of exact
 * files. forCurrentUser passes the scan paths of the settings to forScanPaths, which adds the
 * standard folders and a copy of the process-wide scan result. A rule works on its own copies, so
 * a later setScannedPluginFiles reaches only rules built after it.
 */
#include "hosting/PluginFileRule.h"

#include "app/AppSettings.h"

#include <mutex>

namespace tq
{

namespace
{

std::mutex scannedLock;
juce::StringArray& scannedList()
{
    static juce::StringArray list;
    return list;
}

// An absolute path without "." or ".." steps, so that it means what it says.
bool isPlainAbsolutePath (const juce::String& path)
{
    if (! path.startsWithChar ('/'))
        return false;
    // Whole steps are compared: "/opt/../x" is refused, while a folder named "..x" passes.
    for (const auto& step : juce::StringArray::fromTokens (path, "/", ""))
        if (step == "." || step == "..")
            return false;
    return true;
}

} // namespace

PluginFileRule::PluginFileRule (const juce::Array<juce::File>& allowedFolders, const juce::StringArray& scannedFiles)
{
    // An empty juce::File has an empty path, fails the test and is left out.
    for (const auto& f : allowedFolders)
        if (isPlainAbsolutePath (f.getFullPathName()))
            folders.addIfNotAlreadyThere (f);

    // Stored in the form juce::File gives, because allows() compares full path names as text.
    for (const auto& s : scannedFiles)
        if (isPlainAbsolutePath (s))
            files.addIfNotAlreadyThere (juce::File (s).getFullPathName());
}

juce::Array<juce::File> PluginFileRule::standardFolders()
{
    juce::Array<juce::File> result;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home != juce::File())
        result.add (home.getChildFile (".vst3"));
    result.add (juce::File ("/usr/lib/vst3"));
    result.add (juce::File ("/usr/local/lib/vst3"));
    return result;
}

PluginFileRule PluginFileRule::forScanPaths (const juce::StringArray& customScanPaths)
{
    auto allowed = standardFolders();
    for (const auto& p : customScanPaths)
        if (isPlainAbsolutePath (p.trim()))
            allowed.add (juce::File (p.trim()));
    return PluginFileRule (allowed, getScannedPluginFiles());
}

PluginFileRule PluginFileRule::forCurrentUser()
{
    return forScanPaths (AppSettings::getInstance().getCustomScanPathsCopy());
}

void PluginFileRule::setScannedPluginFiles (const juce::StringArray& list)
{
    const std::lock_guard<std::mutex> lock (scannedLock);
    // Replaces the previous result as a whole; nothing is merged.
    scannedList() = list;
}

juce::StringArray PluginFileRule::getScannedPluginFiles()
{
    const std::lock_guard<std::mutex> lock (scannedLock);
    return scannedList();
}

bool PluginFileRule::allows (const juce::String& path) const
{
    // Tested on the raw text, before a juce::File is made of it, since the File may already have
    // resolved such steps.
    if (! isPlainAbsolutePath (path))
        return false;

    // On Linux a VST3 plug-in is a bundle folder ending in ".vst3".
    const juce::File bundle (path);
    if (! bundle.hasFileExtension (".vst3") || ! bundle.isDirectory())
        return false;

    if (files.contains (bundle.getFullPathName()))
        return true;

    // Any depth counts: "/usr/lib/vst3/Maker/Synth.vst3" lies inside "/usr/lib/vst3".
    for (const auto& folder : folders)
        if (bundle.isAChildOf (folder))
            return true;
    return false;
}

} // namespace tq
