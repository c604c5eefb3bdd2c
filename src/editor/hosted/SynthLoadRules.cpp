/*
 * Answers three questions about a loaded synth from its arguments alone, keeping no state: what to
 * call it, which catalogue column holds it and whether that column calls for an MPE notice.
 */
#include "editor/hosted/SynthLoadRules.h"

#include "hosting/PluginScanner.h"

namespace tq
{

juce::String displayNameOfPluginPath (const juce::String& path)
{
    // Without a slash, s is 0. A dot in a folder name is ignored: "/a.b/Foo" has s = 5 and d = 2,
    // giving "Foo".
    const int s = path.lastIndexOfChar ('/') + 1;
    const int d = path.lastIndexOfChar ('.');
    return s < d ? path.substring (s, d) : path.substring (s);
}

int findCatalogueColumn (const PluginScanner& scanner, const juce::String& path, const juce::String& name)
{
    // The first match wins, and empty paths or names match nothing.
    for (const int column : { 0, 1, 3 })
        for (const auto& entry : scanner.copyEntries (column))
            if ((path.isNotEmpty() && entry.file.getFullPathName().equalsIgnoreCase (path))
                || (entry.name.isNotEmpty() && entry.name.equalsIgnoreCase (name)))
                return column;
    return 3;
}

std::pair<juce::String, juce::String> mpeColumnNotice (int column, bool mpeOutput, const juce::String& name)
{
    if (! mpeOutput)
        return {};
    if (column == 1)
        return { name + " is not MPE-compatible",
                 "Switch the output to PW (click the MPE pill) and match its pitch bend range to hear bends." };
    if (column == 3)
        return { name + " is not in the MPE list",
                 "If bends don't sound: switch the output to PW (MPE pill) and match the pitch bend range." };
    return {};
}

} // namespace tq
