/*
 * Decides whether a plug-in path is allowed by comparing fully resolved paths. The constructor
 * resolves the folders and files it is given and allows() resolves the candidate the same way, so
 * links and ".." segments are gone on both sides before the comparison. The scanned list is shared
 * by the whole process behind a mutex; forCurrentUser() copies it into a rule, which later changes
 * to the list do not reach.
 */
#include "processor/PluginFileRule.h"

#include "app/AppSettings.h"

#include <climits>
#include <cstdlib>
#include <mutex>

namespace tq
{

namespace
{

std::mutex scannedLock;
// Callers hold scannedLock for as long as they use the returned reference.
juce::StringArray& scannedList()
{
    static juce::StringArray list;
    return list;
}

} // namespace

juce::String resolveExistingPath (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    char buffer[PATH_MAX];
    // realpath fails for a path that does not exist, so an empty result can mean missing as well
    // as relative.
    if (::realpath (path.toRawUTF8(), buffer) == nullptr)
        return {};
    return juce::String::fromUTF8 (buffer);
}

PluginFileRule::PluginFileRule (const juce::Array<juce::File>& allowedFolders, const juce::StringArray& scannedFiles)
{
    // A folder that does not exist at this moment is dropped; if it is created later, a new rule
    // is needed to include it.
    for (const auto& f : allowedFolders)
        if (const auto resolved = resolveExistingPath (f.getFullPathName()); resolved.isNotEmpty())
            folders.addIfNotAlreadyThere (juce::File (resolved));

    for (const auto& s : scannedFiles)
        if (const auto resolved = resolveExistingPath (s); resolved.isNotEmpty())
            files.addIfNotAlreadyThere (resolved);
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

PluginFileRule PluginFileRule::forCurrentUser()
{
    auto allowed = standardFolders();
    for (const auto& p : AppSettings::getInstance().getCustomScanPathsCopy())
        if (juce::File::isAbsolutePath (p.trim()))
            allowed.add (juce::File (p.trim()));
    return PluginFileRule (allowed, getScannedPluginFiles());
}

void PluginFileRule::setScannedPluginFiles (const juce::StringArray& list)
{
    const std::lock_guard<std::mutex> lock (scannedLock);
    scannedList() = list;
}

juce::StringArray PluginFileRule::getScannedPluginFiles()
{
    const std::lock_guard<std::mutex> lock (scannedLock);
    // The returned copy is made before the lock is released.
    return scannedList();
}

bool PluginFileRule::allows (const juce::String& path) const
{
    const auto resolved = resolveExistingPath (path);
    if (resolved.isEmpty())
        return false;

    // From here on the link's target counts: its extension is tested, not that of the name passed
    // in.
    const juce::File file (resolved);
    // A VST3 plug-in is a ".vst3" bundle (or, in older layouts, a ".vst3" file).
    if (! file.hasFileExtension (".vst3"))
        return false;

    if (files.contains (resolved))
        return true;

    // Any depth below a folder counts: with /usr/lib/vst3 in the list, /usr/lib/vst3/a/b.vst3
    // passes.
    for (const auto& folder : folders)
        if (file.isAChildOf (folder))
            return true;
    return false;
}

} // namespace tq
