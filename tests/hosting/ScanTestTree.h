#pragma once

// Fake plug-in bundle trees for the scanner tests: folders named like bundles, with optional
// text files inside, under the test's private root.

#include "hosting/PluginScanner.h"

#include <juce_core/juce_core.h>

namespace tq::test
{

inline juce::File makeBundle (const juce::File& root, const juce::String& relativePath, const juce::String& moduleInfo = {})
{
    const auto bundle = root.getChildFile (relativePath);
    bundle.createDirectory();
    if (moduleInfo.isNotEmpty())
    {
        const auto resources = bundle.getChildFile ("Contents/Resources");
        resources.createDirectory();
        resources.getChildFile ("moduleinfo.json").replaceWithText (moduleInfo);
    }
    return bundle;
}

// The entries of a list that live under the folder (the default folders of the machine may add more).
inline PluginScanner::EntryList entriesUnder (const PluginScanner::EntryList& list, const juce::File& folder)
{
    PluginScanner::EntryList out;
    for (const auto& e : list)
        if (e.file.isAChildOf (folder))
            out.push_back (e);
    return out;
}

inline juce::StringArray namesOf (const PluginScanner::EntryList& list)
{
    juce::StringArray names;
    for (const auto& e : list)
        names.add (e.name);
    return names;
}

} // namespace tq::test
