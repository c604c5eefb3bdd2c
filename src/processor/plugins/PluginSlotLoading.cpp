/*
 * Tries the manager's formats in turn on a plug-in file until one yields a description, and falls
 * back on the file name where a plug-in or its saved name is missing.
 */
#include "processor/plugins/PluginSlotLoading.h"

namespace tq
{

bool findFirstPluginDescription (juce::AudioPluginFormatManager& formatManager, const juce::String& path,
                                 juce::PluginDescription& description, juce::String& error)
{
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
    {
        auto* format = formatManager.getFormat (i);
        if (format == nullptr || ! format->fileMightContainThisPluginType (path))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, path);
        if (! found.isEmpty())
        {
            // Copied out, because the array owns its descriptions and deletes them on return.
            // `error` keeps its old text on success, just as `description` keeps its old content
            // on failure.
            description = *found.getFirst();
            return true;
        }
    }

    error = "No plugin found in " + juce::File::createFileWithoutCheckingPath (path).getFileName();
    return false;
}

juce::String missingPluginDisplayName (const juce::String& name, const juce::String& file)
{
    if (name.isNotEmpty())
        return name;
    return juce::File::createFileWithoutCheckingPath (file).getFileNameWithoutExtension();
}

} // namespace tq
